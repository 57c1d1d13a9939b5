# Libraries of the Debian packages that scripts/setup installs.

# PNG images of the view (libpng; zlib comes with it).
find_package(PNG REQUIRED)
target_link_libraries(velmor_core PUBLIC PNG::PNG)

# Offscreen OpenGL: EGL surfaceless context on Mesa, the GL 1.1 entry points and GLU.
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
if(NOT TARGET OpenGL::GLU)
  message(FATAL_ERROR "GLU not found (Debian package libglu1-mesa-dev)")
endif()
target_link_libraries(velmor_core PUBLIC OpenGL::OpenGL OpenGL::EGL OpenGL::GLU)

# LZMS codec for compressed stock files (libwim). Its pkg-config file names private
# dependencies that are not installed, so the header and library are found directly.
find_path(WIMLIB_INCLUDE_DIR wimlib.h REQUIRED)
find_library(WIMLIB_LIBRARY wim REQUIRED)
find_package(ZLIB REQUIRED)
target_include_directories(velmor_core PRIVATE ${WIMLIB_INCLUDE_DIR})
target_link_libraries(velmor_core PUBLIC ${WIMLIB_LIBRARY} ZLIB::ZLIB)

# Sounds through the sound system's default device (libasound2).
find_package(ALSA REQUIRED)
target_link_libraries(velmor_core PUBLIC ALSA::ALSA)

# The tests read AVI recordings back with libavcodec's Microsoft Video 1 decoder, one written
# apart from the program's own encoder (src/plat/msvc.h); the programs do not link it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavcodec libavutil)
