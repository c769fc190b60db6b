% Host-side figures for whole images: one call on a 262,144-block stack (a 4096x4096
% image) against a loop of single-block calls, the vectorised double-precision form
% kron(T, T) * reshape(A, 64, []), and a plug-in that only copies its input.
% Run with the plug-ins, bench_copy and bench/ on the path.
1;

function Y = loopDct(A, n)
  Y = zeros(8, 8, n);
  for k = 1:n
    Y(:, :, k) = DCT(A(:, :, k));
  end
end

blocks = 262144;
rand('seed', 42);
A = round(rand(8, 8, blocks) * 255) - 128;
Q = 1 + mod(reshape(0:63, 8, 8), 11);
C = round(DCT(A) ./ (8 * Q));

[r, c] = ndgrid(0:7, 0:7);
T = sqrt(2 / 8) * cos((2 * c + 1) .* r * pi / 16);
T(1, :) = sqrt(1 / 8);
K = 8 * kron(T, T);

copyTime = fastest(@() bench_copy(A), 5);
dctTime = fastest(@() DCT(A), 5);
idctTime = fastest(@() IDCT(C, Q), 5);
kronTime = fastest(@() K * reshape(A, 64, []), 3);
% The loop costs seconds; a quarter of the image, scaled to the whole.
loopBlocks = blocks / 4;
loopTime = fastest(@() loopDct(A, loopBlocks), 1) * blocks / loopBlocks;

perBlock = @(t) 1e9 * t / blocks;
printf('\nOctave %s, %d blocks (ns per block)\n', version(), blocks);
printf('  %-34s %9.1f\n', 'copy-only plug-in', perBlock(copyTime));
printf('  %-34s %9.1f\n', 'DCT on the stack', perBlock(dctTime));
printf('  %-34s %9.1f\n', 'IDCT on the stack', perBlock(idctTime));
printf('  %-34s %9.1f\n', 'kron(T, T) * reshape(A, 64, [])', perBlock(kronTime));
printf('  %-34s %9.1f\n', 'loop of single-block DCT calls', perBlock(loopTime));
stackRatio = dctTime / copyTime;
loopRatio = loopTime / dctTime;
printf('  DCT stack / copy-only: %.2f (target <= 1.3) %s\n', stackRatio, verdict(stackRatio <= 1.3));
printf('  IDCT stack / copy-only: %.2f (target <= 1.3) %s\n', idctTime / copyTime, verdict(idctTime / copyTime <= 1.3));
printf('  loop / DCT stack: %.1f (target >= 4) %s\n', loopRatio, verdict(loopRatio >= 4));
