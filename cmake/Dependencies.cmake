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
