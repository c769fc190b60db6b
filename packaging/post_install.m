function post_install (desc)
  % The host reads a compiled function's help from a .m file in the same folder, but
  % the package tool puts the plug-ins in the architecture folder: each plug-in's
  % help-only file moves there.
  arch = fullfile (desc.archprefix, [__octave_config_info__("canonical_host_type"), "-", ...
                                     __octave_config_info__("api_version")]);
  plugins = dir (fullfile (arch, "*.mex"));
  for k = 1:numel (plugins)
    [~, name] = fileparts (plugins(k).name);
    [ok, msg] = movefile (fullfile (desc.dir, [name ".m"]), fullfile (arch, [name ".m"]));
    if (! ok)
      error ("blockdct: cannot move %s.m beside the plug-ins: %s", name, msg);
    end
  end
end
