function check(ok, what, show)
% CHECK  Test scripts' assertion: CHECK(OK, WHAT) prints WHAT as passed or FAILED and goes
% on, so that a script's clean-up still runs; CHECK(OK, WHAT, false) prints only a
% failure. CHECK() prints the closing count and ends the host with a failure if any check
% failed.
  persistent counts
  if isempty(counts), counts = [0 0]; end
  if nargin == 0
    printf('%d passed, %d failed\n', counts(1), counts(2));
    if counts(2) > 0
      exit(1);
    end
    return;
  end
  if ok
    counts(1) += 1;
    if nargin < 3 || show
      printf('ok: %s\n', what);
    end
  else
    counts(2) += 1;
    printf('FAILED: %s\n', what);
  end
end
