function expectError(f, message, what, nout)
% EXPECTERROR  Test scripts' assertion that a call is refused: calls F for NOUT outputs
% (1 when not given) and checks, through CHECK, that the host shows MESSAGE.
  if nargin < 4, nout = 1; end
  try
    if nout == 0
      f();
    else
      out = cell(1, nout);
      [out{:}] = f();
    end
    check(false, [what ': no error']);
  catch err
    check(strcmp(err.message, message), sprintf('%s (%d outputs): got "%s"', what, nout, err.message));
  end
end
