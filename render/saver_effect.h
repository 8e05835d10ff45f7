// The contract between the renderer and the effect that fills a wedge.
#pragma once

namespace vorlash {

class KaleidoRenderer;

class SaverEffect {
 public:
  explicit SaverEffect(KaleidoRenderer* owner) : renderer(owner) {}

  // The five operations, in this order; the bodies here do nothing so an
  // effect overrides only what it needs.
  virtual void Start() {}
  virtual void Animate() {}
  virtual void DrawWedge() {}
  virtual void BeginScene() {}
  virtual void EndScene() {}

  virtual ~SaverEffect() = default;

  KaleidoRenderer* renderer;  // not owned
};

}  // namespace vorlash
