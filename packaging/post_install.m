function post_install (desc)
  % The host reads a compiled function's help from a .m file in the same folder, but
  % the package tool puts the plug-ins in the architecture folder: the help-only files
  % move there.
  arch = fullfile (desc.archprefix, [__octave_config_info__("canonical_host_type"), "-", ...
                                     __octave_config_info__("api_version")]);
  for name = {"DCT.m", "IDCT.m", "blockdct_encode.m", "blockdct_decode.m"}
    [ok, msg] = movefile (fullfile (desc.dir, name{1}), fullfile (arch, name{1}));
    if (! ok)
      error ("blockdct: cannot move %s beside the plug-ins: %s", name{1}, msg);
    end
  end
end
