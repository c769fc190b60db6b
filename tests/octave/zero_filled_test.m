% The plug-ins built for hosts without mxCreateUninitNumericArray, which create their
% output zero-filled, give the same results as the ordinary build. Run with the ordinary
% plug-ins on the path; BLOCKDCT_ZERO_FILLED_DIR names the other build.
zeroFilled = getenv('BLOCKDCT_ZERO_FILLED_DIR');
ordinary = fileparts(which('DCT'));
check(!isempty(zeroFilled) && !strcmp(zeroFilled, ordinary), 'two builds');

% What each build asks the host for.
[~, imports] = system(['nm -D --undefined-only ' fullfile(zeroFilled, 'DCT.mex')]);
check(isempty(strfind(imports, 'mxCreateUninitNumericArray')) ...
      && !isempty(strfind(imports, 'mxCreateNumericArray')), 'the fallback creates zero-filled arrays');

rand('state', 7);
A = round((rand(8, 8, 500) - 0.5) * 600);
C = round((rand(8, 8, 3, 40) - 0.5) * 60) .* (rand(8, 8, 3, 40) < 0.2);
Q = 1 + floor(rand(8) * 40);
cases = {@() DCT(A), @() IDCT(C, Q), @() DCT(zeros(8, 8, 0)), @() DCT(int16(A(:, :, 1))), ...
         @() IDCT(single(C(:, :, 1)), uint8(Q))};
expected = cellfun(@(f) f(), cases, 'UniformOutput', false);

rmpath(ordinary);
addpath(zeroFilled);
clear DCT IDCT
check(strcmp(fileparts(which('DCT')), zeroFilled), 'the zero-filled DCT is the one called');
for k = 1:numel(cases)
  got = cases{k}();
  check(isequal(got, expected{k}) && isequal(class(got), class(expected{k})), ...
        sprintf('same result, case %d', k));
end
check();
