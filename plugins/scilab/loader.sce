// Makes every plug-in callable: exec('build-scilab/scilab/loader.sce', -1) after make scilab
blockdct_path = get_absolute_file_path('loader.sce');
[blockdct_linked, blockdct_id] = c_link('libblockdct');
if blockdct_linked then
  ulink(blockdct_id);
end
addinter(blockdct_path + filesep() + 'libblockdct' + getdynlibext(), 'libblockdct', [@BLOCKDCT_SCILAB_GATEWAYS@]);
clear blockdct_path blockdct_linked blockdct_id;
