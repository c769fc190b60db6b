% DCT and IDCT in the parallel package's worker processes (parcellfun) give the same
% results as in this process, for several generated images at once.
pkg('load', 'parallel');
state = rand('state');
rand('state', 5);
images = arrayfun(@(k) uint8(255 * rand(40 + 8 * k, 64 + 5 * k)), 1:8, 'UniformOutput', false);
rand('state', state);

Q = blockdct_table(60);
forward = @(img) blockdct_quantise(DCT(blockdct_blocks(img) - 128), Q);
inverse = @(C) IDCT(C, Q);
workers = 4;
C = parcellfun(workers, forward, images, 'UniformOutput', false, 'VerboseLevel', 0);
S = parcellfun(workers, inverse, C, 'UniformOutput', false, 'VerboseLevel', 0);
check(numel(C) == numel(images) && numel(S) == numel(images), ...
      sprintf('%d images on %d workers', numel(images), workers));
for k = 1:numel(images)
  check(isequal(C{k}, forward(images{k})) && isequal(S{k}, inverse(C{k})), ...
        sprintf('image %d: the same coefficients and samples as in one process', k));
end
check();
