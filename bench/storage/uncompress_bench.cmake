# UncompressZIP beside zlib's uncompress; libdeflate's zlib decoder joins them where it is installed.
find_library(VORN_BENCH_LIBDEFLATE_LIBRARY deflate)
find_path(VORN_BENCH_LIBDEFLATE_INCLUDE libdeflate.h)
vorn_add_benchmark(bench_uncompress uncompress_bench.cpp LIBRARIES Vorn::Core ZLIB::ZLIB)
if(VORN_BENCH_LIBDEFLATE_LIBRARY AND VORN_BENCH_LIBDEFLATE_INCLUDE)
  target_compile_definitions(bench_uncompress PRIVATE VORN_BENCH_LIBDEFLATE)
  target_include_directories(bench_uncompress PRIVATE ${VORN_BENCH_LIBDEFLATE_INCLUDE})
  target_link_libraries(bench_uncompress PRIVATE ${VORN_BENCH_LIBDEFLATE_LIBRARY})
endif()
