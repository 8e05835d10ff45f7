#include "textures/mask_texture.h"

#include "textures/image_size.h"

#include <cstdint>
#include <cstdlib>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glu.h>

namespace vorlash {

bool UploadMaskTexture(MaskTexture* texture) {
  GLuint name = 0;
  glGenTextures(1, &name);
  texture->textureName = name;
  glBindTexture(GL_TEXTURE_2D, name);

  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  // Grey samples are opacity; anything that is not RGB takes the alpha path.
  const GLenum format = texture->bitsPerPixel == 24 ? GL_RGB : GL_ALPHA;
  const GLsizei width = static_cast<GLsizei>(texture->width);
  const GLsizei height = static_cast<GLsizei>(texture->height);

  // Rows are packed without padding, and so are the smaller levels GLU
  // makes, which it uploads at the current unpack alignment. GL's default
  // of 4 would read past the end of any image or level whose rows are not a
  // multiple of four bytes long (and more than one row high), so every row is
  // read byte-aligned; for rows that are multiples of four nothing changes.
  GLint savedAlignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedAlignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

  // GL cannot hold a larger level 0, and GLU's shrinking of such an image
  // reads past its own buffers; the texture then stays empty, as after a
  // failed load.
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // GL and GLU also count the image's bytes in a GLint.
  ImageBytes sizes;
  const bool fits = width > 0 && height > 0 && width <= maxSize && height <= maxSize &&
                    CheckedImageBytes(texture->width, texture->height,
                                      format == GL_RGB ? 3 : 1, &sizes);
  if (fits) {
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format,
                 GL_UNSIGNED_BYTE, texture->pixels);

    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    // Loads the whole chain, level 0 included.
    gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(format), width, height, format,
                      GL_UNSIGNED_BYTE, texture->pixels);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, savedAlignment);

  // Context state, not texture state; the backdrop sets it again anyway.
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_MODULATE));

  // The clouds are drawn beyond the image's edges and tile seamlessly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

  // GL holds its own copy now.
  std::free(texture->pixels);
  texture->pixels = nullptr;
  return true;
}

}  // namespace vorlash
