function blockdct_demo()
% BLOCKDCT_DEMO  One block through DCT and IDCT.
  [r, c] = ndgrid(0:7, 0:7);
  A = round(128 + 60 * cos(pi * r / 7) .* sin(pi * c / 9))
  Y = DCT(A - 128)
  Q = 4 * ones(8);
  C = round(Y / 8 ./ Q)
  S = IDCT(C, Q)
  printf('largest difference from the input: %d\n', max(abs(S(:) - A(:))));
end
