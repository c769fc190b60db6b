function check(ok, what)
% CHECK  Test scripts' assertion: CHECK(OK, WHAT) prints WHAT, or ends the host with a
% failure when OK is false; CHECK() prints the closing count.
  persistent passed
  if isempty(passed), passed = 0; end
  if nargin == 0
    printf('%d passed, 0 failed\n', passed);
    return;
  end
  if !ok
    printf('FAILED: %s\n', what);
    exit(1);
  end
  passed += 1;
  printf('ok: %s\n', what);
end
