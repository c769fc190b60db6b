% The codec's round trip on whole images: the composed chain, step by step, against
% blockdct_encode and blockdct_decode, beside DCT alone on the same image's block stack
% and double(img), the host's floor for a fresh array;
% then the peak memory of each round trip on a 4000 x 6000 x 3 photo, each in a fresh
% host. Run with the plug-ins, the toolbox and bench/ on the path.
1;

% The peak resident memory, in MiB, of a fresh host that runs code.
function mib = peakOf(code)
  paths = sprintf('''%s'', ', fileparts(which('blockdct_encode')), fileparts(which('blockdct_blocks')));
  script = [tempname() '.m'];
  fid = fopen(script, 'w');
  fprintf(fid, 'addpath(%s);\n%s\n', paths(1:end - 2), code);
  fprintf(fid, 'status = fileread(''/proc/self/status'');\n');
  fprintf(fid, 'printf(''%%s\\n'', regexp(status, ''VmHWM:\\s*(\\d+)'', ''tokens''){1}{1});\n');
  fclose(fid);
  [rc, out] = system(sprintf('octave-cli --norc --quiet --no-window-system --no-history "%s"', script));
  delete(script);
  if rc ~= 0, error('codec_bench: the memory run failed: %s', out); end
  mib = str2double(strtrim(out)) / 1024;
end

reps = 7;
rand('seed', 42);
img = uint8(floor(rand(2048) * 256));
Q = blockdct_table(75);
mp = numel(img) / 1e6;

S = blockdct_blocks(img);
shifted = S - 128;
Y = DCT(shifted);
C = blockdct_quantise(Y, Q);
R = IDCT(C, Q);
back = blockdct_image(R, size(img));
steps = {
  'blockdct_blocks',   @() blockdct_blocks(img)
  '- 128',             @() S - 128
  'DCT',               @() DCT(shifted)
  'blockdct_quantise', @() blockdct_quantise(Y, Q)
  'IDCT',              @() IDCT(C, Q)
  'blockdct_image',    @() blockdct_image(R, size(img))
  'uint8',             @() uint8(back)
};
stepTimes = zeros(rows(steps), 1);
for k = 1:rows(steps)
  stepTimes(k) = fastest(steps{k, 2}, reps);
end
composedChain = @() uint8(blockdct_image(IDCT(blockdct_quantise(DCT(blockdct_blocks(img) - 128), Q), Q), size(img)));
composedTime = fastest(composedChain, reps);

Cf = blockdct_encode(img, Q);
encodeTime = fastest(@() blockdct_encode(img, Q), reps);
decodeTime = fastest(@() blockdct_decode(Cf, Q, size(img)), reps);
fusedTime = fastest(@() blockdct_decode(blockdct_encode(img, Q), Q, size(img)), reps);
dctTime = fastest(@() DCT(S), reps);
doubleTime = fastest(@() double(img), reps);
same = isequal(double(Cf), C) && isequal(blockdct_decode(Cf, Q, size(img)), composedChain());

perMp = @(t) 1e3 * t / mp;
printf('\nOctave %s, a %d x %d uint8 image, best of %d (ms per megapixel)\n', version(), rows(img), columns(img), reps);
printf('  composed chain, step by step:\n');
for k = 1:rows(steps)
  printf('    %-30s %8.2f\n', steps{k, 1}, perMp(stepTimes(k)));
end
printf('  %-32s %8.2f\n', 'composed chain, in one line', perMp(composedTime));
printf('  %-32s %8.2f\n', 'blockdct_encode', perMp(encodeTime));
printf('  %-32s %8.2f\n', 'blockdct_decode', perMp(decodeTime));
printf('  %-32s %8.2f\n', 'fused round trip', perMp(fusedTime));
printf('  %-32s %8.2f\n', 'DCT(S) alone', perMp(dctTime));
printf('  %-32s %8.2f\n', 'double(img)', perMp(doubleTime));
printf('  fused equals composed: %s\n', verdict(same));
printf('  composed / fused: %.1f\n', composedTime / fusedTime);
ratio = fusedTime / dctTime;
printf('  fused / DCT(S) alone: %.2f (target <= 1.5) %s\n', ratio, verdict(ratio <= 1.5));
% The host's own floor for a fresh array of the image's size.
ratio = (encodeTime + decodeTime) / doubleTime;
printf('  (blockdct_encode + blockdct_decode) / double(img): %.2f (target <= 0.6) %s\n', ratio, verdict(ratio <= 0.6));

% Peak memory of a 4000 x 6000 x 3 photo's round trip; the image is made from a tile, so
% that making it needs no full-size double array.
make = 'rand(''seed'', 1); img = repmat(uint8(floor(rand(400, 600, 3) * 256)), 10, 10); Q = blockdct_table(75);';
base = peakOf(make);
fused = peakOf([make ' R = blockdct_decode(blockdct_encode(img, Q), Q, size(img));']);
composed = peakOf([make ' R = uint8(blockdct_image(IDCT(blockdct_quantise(DCT(blockdct_blocks(img) - 128), Q), Q), size(img)));']);
stack = 4000 * 6000 * 3 * 2 / 2^20;
image = 4000 * 6000 * 3 / 2^20;
outputs = stack + image;
% Octave copies every array a MEX function returns, so each result is held twice for a
% moment: while encode returns, the stack twice; while decode returns, the stack and the
% image twice. The larger of the two is the least any plug-in pair can reach here.
floorWithCopies = max(2 * stack, stack + 2 * image);
printf('\nPeak memory of a 4000 x 6000 x 3 round trip (MiB, VmHWM of a fresh host)\n');
printf('  %-32s %8.0f\n', 'making the image only', base);
printf('  %-32s %8.0f  (+%.0f)\n', 'fused round trip', fused, fused - base);
printf('  %-32s %8.0f  (+%.0f)\n', 'composed chain', composed, composed - base);
printf('  output arrays (int16 stack %.0f, uint8 image %.0f): %.0f\n', stack, image, outputs);
extra = fused - base - outputs;
printf('  fused beyond its outputs: %.0f (target: a small constant, <= 16) %s\n', extra, verdict(extra <= 16));
extra = round(fused - base - floorWithCopies) + 0;
printf('  fused beyond its outputs with the host''s copies (%.0f): %.0f (<= 16) %s\n', floorWithCopies, extra, ...
       verdict(extra <= 16));
