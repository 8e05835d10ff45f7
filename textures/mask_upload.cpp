#include "textures/mask_texture.h"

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

  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format,
               GL_UNSIGNED_BYTE, texture->pixels);

  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  // Loads the whole chain, level 0 included.
  gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(format), width, height, format,
                    GL_UNSIGNED_BYTE, texture->pixels);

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
