#include "render/kaleido_renderer.h"

#include "render/frame_clock.h"
#include "render/gl_headers.h"
#include "render/runtime_random.h"

namespace vorlash {

namespace {

// Whole milliseconds since the start, overflow-free for any counter rate.
int64_t ElapsedMilliseconds(int64_t delta, int64_t frequency) {
  return (delta / frequency) * 1000 + ((delta % frequency) * 1000) / frequency;
}

}  // namespace

KaleidoRenderer::KaleidoRenderer(int32_t width, int32_t height, EffectFactory createEffect) {
  // The seed takes only 256 values: runs that start 256 seconds apart repeat.
  const int64_t now = CalendarTimeNow();
  // A calendar before 1970 (or a failed one, -1) leaves a negative remainder,
  // which the runtime's srand takes as the unsigned number it converts to.
  RuntimeSrand(static_cast<uint32_t>(now % 256));
  RuntimeRand();

  targetFramesPerSecond = 30;
  pauseMs = 41;

  SetViewport(width, height);

  for (int k = 0; k < kMirrorConfigCount; ++k) {
    BuildMirrorConfig(&configs[k], static_cast<float>(360.0 / (10 + 2 * k)));
  }
  // The effect makes its own choice at once; this only keeps an effect that
  // chooses none from drawing through a null geometry.
  currentConfig = &configs[1];

  StartClock();

  effect = createEffect ? createEffect(this) : nullptr;
  if (!effect) effect = CreateEmptyEffect(this);
  effect->Start();

  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

KaleidoRenderer::~KaleidoRenderer() { delete effect; }

void KaleidoRenderer::SetViewport(int32_t width, int32_t height) {
  viewportWidth = width;
  viewportHeight = height;
  glViewport(0, 0, width, height);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // A window of no height has no aspect ratio; a square one keeps GLU sane.
  const double aspect =
      height != 0 ? static_cast<double>(width) / static_cast<double>(height) : 1.0;
  gluPerspective(90.0, aspect, 1.0, 20.0);
  glMatrixMode(GL_MODELVIEW);
}

bool KaleidoRenderer::RenderFrame(uint32_t frameFlags) {
  mirrors = (frameFlags & FrameFlagMirrors) != 0;

  glDrawBuffer(GL_BACK);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glLoadIdentity();
  gluLookAt(0.0, 0.0, 5.5, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

  AdvanceFrame();
  const MirrorConfig* geometry = ResolveGeometry();
  ComposeWedges(*geometry);

  glFlush();
  return true;
}

void KaleidoRenderer::AdvanceFrame() {
  UpdateClock();
  effect->Animate();
}

void KaleidoRenderer::ComposeWedges(const MirrorConfig& geometry) {
  const float a = geometry.wedgeAngle;
  const int32_t n = geometry.wedgeCount;

  glPushMatrix();
  effect->BeginScene();
  if (!firstFrameComposed) {
    // The first frame compiles every shader it uses on a software GL. Handed
    // to the rasterizer now, the backdrop is drawn while the wedges compile.
    glFlush();
    firstFrameComposed = true;
  }

  if (mirrors) {
    glEnable(GL_CLIP_PLANE0);
    glEnable(GL_CLIP_PLANE1);
  }

  const int32_t passLimit = mirrors ? n : 1;
  for (int32_t i = 0; i < passLimit; i += 2) {
    glPushMatrix();
    glRotatef(static_cast<float>(i) * a, 0.0f, 0.0f, 1.0f);

    glFrontFace(GL_CCW);
    glClipPlane(GL_CLIP_PLANE0, geometry.clipPlane0);
    glClipPlane(GL_CLIP_PLANE1, geometry.clipPlane1);
    effect->DrawWedge();

    if (mirrors) {
      // The reflection flips winding; a clockwise front face keeps culling on
      // the same faces.
      glScalef(-1.0f, 1.0f, 1.0f);
      glFrontFace(GL_CW);
      glClipPlane(GL_CLIP_PLANE0, geometry.clipPlane0);
      glClipPlane(GL_CLIP_PLANE1, geometry.clipPlane1);
      effect->DrawWedge();
    }
    glPopMatrix();
  }

  glDisable(GL_CLIP_PLANE0);
  glDisable(GL_CLIP_PLANE1);
  glFrontFace(GL_CCW);
  glPopMatrix();

  effect->EndScene();
}

void KaleidoRenderer::SelectMirrorConfig(int32_t index, bool animate) {
  const MirrorConfig* previous = currentConfig;
  int32_t slot = index % kMirrorConfigCount;
  if (slot < 0) slot += kMirrorConfigCount;
  currentConfig = &configs[slot];
  if (!animate) return;

  MirrorTransition& t = mirrorTransition;
  if (t.running) {
    double x = static_cast<double>(time - t.startTime) / t.duration;
    if (x > 1.0) x = 1.0;
    t.startAngle = static_cast<float>(t.startAngle + Smoothstep(x) * (t.targetAngle - t.startAngle));
  } else {
    t.startAngle = previous ? previous->wedgeAngle : currentConfig->wedgeAngle;
    t.running = true;
  }
  t.startTime = time;
  t.duration = 2.0f;
  t.targetAngle = currentConfig->wedgeAngle;
}

const MirrorConfig* KaleidoRenderer::ResolveGeometry() {
  MirrorTransition& t = mirrorTransition;
  if (!t.running) return currentConfig;

  double x = static_cast<double>(time - t.startTime) / t.duration;
  if (x >= 1.0) {
    x = 1.0;
    t.running = false;
  }
  const double angle = t.startAngle + Smoothstep(x) * (t.targetAngle - t.startAngle);
  BuildMirrorConfig(&t.inBetween, static_cast<float>(angle));
  return &t.inBetween;
}

void KaleidoRenderer::StartClock() {
  if (clock.started) return;
  clock.started = true;
  clock.frequency = ReadPerformanceFrequency();
  clock.counterStart = ReadPerformanceCounter();
  frameCount = 0;
  framesPerSecond = 50.0f;
  time = 0.0f;
}

void KaleidoRenderer::UpdateClock() {
  const int64_t counter = ReadPerformanceCounter();
  // A counter without a rate would divide by zero; read it as milliseconds.
  const int64_t frequency = clock.frequency > 0 ? clock.frequency : 1000;
  const int64_t ms = ElapsedMilliseconds(counter - clock.counterStart, frequency);
  time = static_cast<float>(static_cast<double>(ms) * 0.001);

  if (rateRestartPending) {
    // Measured over the gap, a second or two without frames would read as
    // a rate of one or two and drop the pause to its floor: a burst of
    // frames at full speed until it adapted back.
    rateRestartPending = false;
    frameCount = 0;
    lastRateTime = time;
    return;
  }

  const float elapsed = time - lastRateTime;
  if (elapsed < 1.0f) {
    ++frameCount;
    return;
  }

  const int32_t previousRate = static_cast<int32_t>(framesPerSecond);
  framesPerSecond = static_cast<float>(frameCount) / elapsed;
  frameCount = 0;
  lastRateTime = time;
  if (previousRate > 0) {
    pauseMs += (1000 / targetFramesPerSecond - 1000 / previousRate) / 2;
  }
  if (pauseMs < 1) pauseMs = 1;
  if (pauseMs > 1000) pauseMs = 1000;
}

SaverEffect* CreateEmptyEffect(KaleidoRenderer* renderer) { return new SaverEffect(renderer); }

}  // namespace vorlash
