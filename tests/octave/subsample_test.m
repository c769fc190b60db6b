% Chroma subsampling and recompression through the plug-ins, against a model written here
% from their statement: a chroma sample is the mean of its 2x1 (4:2:2) or 2x2 (4:2:0) group,
% rounded half up in integers, the last row or column repeated at an odd edge; upsampling
% repeats each sample into its group and crops; each plane is coded at its own size with its
% own table, as the composed chain of the helpers and the transforms codes a grey image; and
% recompression is the decode at Q1 then the encode at Q2. Run with the plug-ins and the
% toolbox on the path.
1;

% The planes' sizes: Y the image's, the chroma halved across (4:2:2) or both ways (4:2:0).
function sz = planeSize(h, w, sub, p)
  sz = [h w];
  if p > 1 && !strcmp(sub, '4:4:4')
    sz(2) = ceil(w / 2);
    if strcmp(sub, '4:2:0')
      sz(1) = ceil(h / 2);
    end
  end
end

% Downsampling in integers: the group's sum plus half its count, divided by its count,
% rounded down; an odd last column (row) is repeated so that every group is whole.
function d = down(x, sub)
  x = double(x);
  if mod(size(x, 2), 2) == 1, x = [x, x(:, end)]; end
  a = x(:, 1:2:end); b = x(:, 2:2:end);
  if strcmp(sub, '4:2:2')
    d = floor((a + b + 1) / 2);
    return;
  end
  if mod(size(a, 1), 2) == 1, a = [a; a(end, :)]; b = [b; b(end, :)]; end
  d = floor((a(1:2:end, :) + b(1:2:end, :) + a(2:2:end, :) + b(2:2:end, :) + 2) / 4);
end

% Upsampling: each sample repeated into its group, cropped to h x w.
function u = up(x, sub, h, w)
  rows = 1 + strcmp(sub, '4:2:0');
  u = kron(double(x), ones(rows, 2));
  u = u(1:h, 1:w);
end

% A plane through the composed chain, with its table.
function C = codePlane(plane, Q)
  C = int16(blockdct_quantise(DCT(blockdct_blocks(uint8(plane)) - 128), Q));
end
function plane = decodePlane(C, Q, sz)
  plane = uint8(blockdct_image(IDCT(double(C), Q), sz));
end

function Q = tableOf(Q, p)
  if size(Q, 3) == 3, Q = Q(:, :, p); end
end

function [P, sizes] = modelEncode(img, Q, sub)
  [h, w, ~] = size(img);
  P = cell(1, 3);
  sizes = zeros(3, 2);
  for p = 1:3
    plane = img(:, :, p);
    if p > 1, plane = down(plane, sub); end
    P{p} = codePlane(plane, tableOf(Q, p));
    sizes(p, :) = planeSize(h, w, sub, p);
  end
end

function img = modelDecode(P, Q, sz, sub)
  img = zeros(sz(1), sz(2), 3, 'uint8');
  for p = 1:3
    plane = decodePlane(P{p}, tableOf(Q, p), planeSize(sz(1), sz(2), sub, p));
    if p > 1, plane = up(plane, sub, sz(1), sz(2)); end
    img(:, :, p) = plane;
  end
end

% The statement's filters on small cases written out by hand.
check(isequal(down([0 1; 1 1], '4:2:0'), 1), 'rounded half up: (0 + 1 + 1 + 1 + 2) / 4 -> 1');
check(isequal(down([0 0; 1 1], '4:2:0'), 1), '(0 + 0 + 1 + 1 + 2) / 4 = 1');
check(isequal(down([0 0; 0 1], '4:2:0'), 0), '(0 + 0 + 0 + 1 + 2) / 4 -> 0');
check(isequal(down([1 2 7], '4:2:2'), [2 7]), 'an odd last column repeats: (1 + 2 + 1) / 2 -> 2, (7 + 7 + 1) / 2 -> 7');
check(isequal(down([1 2; 3 4; 250 255], '4:2:0'), [3; 253]), 'an odd last row repeats: (250 + 255 + 250 + 255 + 2) / 4 -> 253');
check(isequal(up([1 2; 3 4], '4:2:0', 3, 3), [1 1 2; 1 1 2; 3 3 4]), 'upsampling repeats and crops');

state = rand('state');
rand('state', 33);
luma = blockdct_table(80);
chroma = blockdct_table(60, 'chroma');
three = cat(3, luma, chroma, chroma);
cases = {
  % h, w, subsampling, tables
  1, 1, '4:2:0', luma
  1, 2, '4:2:2', three
  2, 1, '4:2:0', three
  3, 3, '4:2:0', luma
  7, 9, '4:2:2', three
  8, 8, '4:2:0', three
  9, 17, '4:2:0', luma
  16, 16, '4:2:2', luma
  17, 31, '4:2:0', three
  33, 15, '4:2:2', three
  24, 40, '4:2:0', ones(8, 8, 3)
  0, 5, '4:2:0', three
};
for k = 1:size(cases, 1)
  [h, w, sub, Q] = cases{k, :};
  what = sprintf('%dx%dx3 at %s with %d table(s)', h, w, sub, size(Q, 3));
  img = uint8(255 * rand(h, w, 3));
  if h * w > 4, img(1:2:end) = 0; img(2:7:end) = 255; end
  [P, sizes] = blockdct_encode(img, Q, sub);
  [M, msizes] = modelEncode(img, Q, sub);
  check(iscell(P) && isequal(size(P), [1 3]) && all(cellfun(@(c) isa(c, 'int16'), P)), [what ': a 1x3 cell of int16']);
  check(isequal(sizes, msizes), sprintf('%s: SIZES %s', what, mat2str(msizes)));
  same = true;
  for p = 1:3
    same = same && isequal(size(P{p}, 3), size(M{p}, 3)) && isequal(double(P{p}(:)), double(M{p}(:)));
  end
  check(same, [what ': encoded as the model encodes']);
  out = blockdct_decode(P, Q, [h w], sub);
  check(isequal(out, modelDecode(P, Q, [h w], sub)), [what ': decoded as the model decodes']);
  check(isequal(blockdct_decode(P, Q, [h w 3], sub), out), [what ': SZ [H W 3] as [H W]']);
  % Recompression, plane by plane, equals decode then encode.
  Q2 = blockdct_table(35);
  E2 = blockdct_recompress(P, Q, Q2, [h w], sub);
  check(isequal(E2, blockdct_encode(out, Q2, sub)), [what ': recompressed as decoded and encoded again']);
  check(isequal(E2, modelEncode(modelDecode(P, Q, [h w], sub), Q2, sub)), [what ': recompressed as the model']);
end

% 4:4:4 is the plain codec, its stack not a cell.
img = uint8(255 * rand(13, 21, 3));
check(isequal(blockdct_encode(img, three, '4:4:4'), blockdct_encode(img, three)), '4:4:4 gives today''s stack');
C = blockdct_encode(img, three);
check(isequal(blockdct_decode(C, three, size(img), '4:4:4'), blockdct_decode(C, three, size(img))), ...
      '4:4:4 decodes today''s stack');
[C, sizes] = blockdct_encode(img, three, '4:4:4');
check(isequal(sizes, repmat([13 21], 3, 1)), '4:4:4 gives the image''s size for every channel');

% Recompression of stacks equals the composition, for one table or one per channel, and
% differs from requantising the coefficients alone where the decoded samples were rounded.
for Q1 = {luma, three}
  for Q2 = {blockdct_table(40), cat(3, blockdct_table(40), blockdct_table(20, 'chroma'), blockdct_table(95))}
    E1 = blockdct_encode(img, Q1{1});
    E2 = blockdct_recompress(E1, Q1{1}, Q2{1}, size(img));
    check(isequal(E2, blockdct_encode(blockdct_decode(E1, Q1{1}, size(img)), Q2{1})), ...
          sprintf('recompressed with %d then %d table(s) as decoded and encoded', size(Q1{1}, 3), size(Q2{1}, 3)));
  end
end
grey = uint8(255 * rand(40, 24));
E1 = blockdct_encode(grey, luma);
check(isequal(blockdct_recompress(E1, luma, luma, size(grey)), blockdct_encode(blockdct_decode(E1, luma, size(grey)), luma)), ...
      'recompressed at the same table as decoded and encoded');
E2 = blockdct_recompress(E1, luma, blockdct_table(50), size(grey));
plain = int16(round(double(E1) .* luma ./ blockdct_table(50)));
check(!isequal(E2, plain), 'recompression is not requantising alone');
rand('state', state);
check();
