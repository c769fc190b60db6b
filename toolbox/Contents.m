% blockdct: the bit-exact block DCT and IDCT of a JPEG-style codec, on 8-by-8 blocks.
%
% Block transforms
%   DCT                 - Forward 2-D DCT of 8-by-8 blocks, in a block codec's 32-bit fixed point.
%   IDCT                - Dequantising inverse 2-D DCT of 8-by-8 blocks, in a block codec's fixed point.
%
% The codec round trip in one pass
%   blockdct_encode     - An 8-bit image to its quantised DCT coefficients, in one pass.
%   blockdct_decode     - Quantised DCT coefficients back to an 8-bit image, in one pass.
%
% From an image to blocks and back
%   blockdct_blocks     - An image as a stack of 8-by-8 blocks, ready for DCT.
%   blockdct_image      - An image from its stack of 8-by-8 blocks.
%   blockdct_table      - A standard quantisation table, scaled to a quality.
%   blockdct_quantise   - Quantise DCT coefficients as IDCT expects them.
%   blockdct_zigzag     - The zig-zag order of an 8-by-8 coefficient block.
%
% Colour and coefficient planes
%   blockdct_rgb2ycbcr  - Full-range YCbCr of an RGB image, as JFIF defines it.
%   blockdct_ycbcr2rgb  - RGB of a full-range YCbCr image, as JFIF defines it.
%   blockdct_from_plane - The stack of 8-by-8 blocks of a coefficient plane.
%   blockdct_to_plane   - The coefficient plane of a stack of 8-by-8 blocks.
%
% Demonstration
%   blockdct_demo       - An image through a block codec's transforms at six qualities.
%
% help NAME gives each one's call forms, arguments and refusals, and an example; in
% Octave, demo NAME runs its demonstrations. In the source tree, blockdct_build builds
% the plug-ins with the host's own mex command; the Octave package builds them itself.
