% The README's round-trip example runs as it stands, on a picture written for it, its fused
% form after it gives the same arrays, its colour example subsamples, decodes and
% recompresses, and so do the Octave page's (docs/octave.md); the
% page's equivalences with im2col and col2im hold. BLOCKDCT_README names the README.
readme = getenv('BLOCKDCT_README');
pages = {readme, fullfile(fileparts(readme), 'docs', 'octave.md')};
for p = 1:numel(pages)
  text = fileread(pages{p});
  markers = {'<!-- round-trip example', '<!-- fused round-trip example', '<!-- colour example'};
  blocks = cell(size(markers));
  for k = 1:numel(markers)
    marker = strfind(text, markers{k});
    check(numel(marker) == 1, [pages{p} ' marks its example once: ' markers{k}]);
    fences = strfind(text(marker:end), '```');
    block = text(marker + fences(1) - 1:marker + fences(2) - 2);
    blocks{k} = block(find(block == sprintf('\n'), 1) + 1:end);
end
[code, fused, colour] = deal(blocks{:});

folder = tempname();
mkdir(folder);
here = pwd;
unwind_protect
  cd(folder);
  [x, y] = meshgrid(1:203, 1:150);
  picture = uint8(cat(3, 120 + 100 * sin(x / 9), 128 + 60 * cos(y / 13), mod(x + y, 256)));
  imwrite(picture, 'photo.png');
  clear psnr_db
  % The image package's functions (psnr among them) are on the path, as they are for
  % most users: none of the example's variables may hide one of them.
  pkg('load', 'image');
  before = who();
  output = evalc(code);
  assigned = setdiff(who(), [before; {'before'}]);
  hiding = assigned(cellfun(@(v) exist(v, 'file') != 0 || exist(v, 'builtin') != 0, assigned));
  check(isempty(hiding), ['no variable of the example hides a function: ' strjoin(hiding', ', ')]);
  check(exist('psnr_db', 'var') && psnr_db > 25 && psnr_db < 60, sprintf('the example''s PSNR is %.2f dB', psnr_db));
  check(!isempty(strfind(output, 'psnr_db =')), 'the example shows its PSNR');
  check(isequal(size(imread('photo_q75.png')), [150 203]), 'the example writes its picture');
  composed = {C, out};
  evalc(fused);
  check(isa(C, 'int16') && isequal(double(C), composed{1}) && isa(out, 'uint8') && isequal(out, composed{2}), ...
        'the fused example gives the composed example''s coefficients and image');
  evalc(colour);
  check(iscell(P) && isequal(size(P), [1 3]) && isequal(SIZES, [150 203; 75 102; 75 102]) ...
        && isequal(size(back), [150 203 3]) && isa(back, 'uint8'), 'the colour example subsamples and decodes');
  check(isequal(P50, blockdct_encode(blockdct_decode(P, Q, size(ycc), '4:2:0'), blockdct_table(50), '4:2:0')), ...
        'the colour example''s recompression is the decode then the encode');
unwind_protect_cleanup
  cd(here);
  confirm_recursive_rmdir(false);
  rmdir(folder, 's');
end_unwind_protect
end

% With the image package: im2col and col2im in 'distinct' mode, on an image whose sides
% are multiples of 8, give the same stack and image.
pkg('load', 'image');
padded = double(magic(48)(1:40, :));
S = blockdct_blocks(padded);
check(isequal(reshape(im2col(padded, [8 8], 'distinct'), 8, 8, []), S), 'im2col gives the same stack');
check(isequal(col2im(reshape(S, 64, []), [8 8], size(padded), 'distinct'), padded), ...
      'col2im gives the same image');
check();
