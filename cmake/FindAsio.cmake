# Standalone Asio (header only, no CMake config of its own).
find_path(ASIO_INCLUDE_DIR asio.hpp)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Asio REQUIRED_VARS ASIO_INCLUDE_DIR)
if(Asio_FOUND AND NOT TARGET Asio::asio)
  add_library(Asio::asio INTERFACE IMPORTED)
  target_include_directories(Asio::asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
  # clang with libstdc++ is not detected as coroutine-capable by Asio 1.22.
  # Coroutine frames come from the allocator, not from Asio's per-thread cache: the cache hands any
  # block large enough, so a small frame that then waits long (a question's poll pause) would keep a
  # large block that a finished call left behind.
  target_compile_definitions(Asio::asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED
    ASIO_HAS_CO_AWAIT=1 ASIO_HAS_STD_COROUTINE=1 ASIO_DISABLE_AWAITABLE_FRAME_RECYCLING)
  target_link_libraries(Asio::asio INTERFACE Threads::Threads)
endif()
