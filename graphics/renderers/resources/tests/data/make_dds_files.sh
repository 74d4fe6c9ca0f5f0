#!/bin/sh
# The DDS files of the resource tests, written by ImageMagick (6.9: DXT1, DXT5,
# uncompressed 32-bit and 24-bit surfaces, each with its mip chain). Usage: make_dds_files.sh [folder]
set -e
cd "${1:-$(dirname "$0")}"
convert -size 256x256 gradient:red-blue -define dds:compression=dxt1 -define dds:mipmaps=8 dxt1_256.dds
convert -size 64x64 gradient:white-green -alpha set -channel A -evaluate set 50% +channel \
  -define dds:compression=dxt5 -define dds:mipmaps=6 dxt5_64.dds
convert -size 2x2 xc:red -alpha set -define dds:compression=dxt5 -define dds:mipmaps=0 dxt5_2x2.dds
convert -size 64x32 gradient:yellow-black -alpha set -define dds:compression=none -define dds:mipmaps=1 rgba_64x32.dds
convert -size 5x3 gradient:red-blue -alpha off -define dds:compression=none -define dds:mipmaps=1 rgb_5x3.dds
