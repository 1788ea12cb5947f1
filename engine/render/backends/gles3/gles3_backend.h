#pragma once
// Draws frames with OpenGL ES 3.0 (WebGL2 in the browser): one code path, one
// shader language (#version 300 es). Needs a current GL context for its whole
// life: create it after the context and destroy it before.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/render_backend.h"

namespace cf {

class Gles3Backend : public IRenderBackend {
 public:
  Gles3Backend();
  ~Gles3Backend() override;

  // Compiles the shaders and makes the shared buffers. False (with *error)
  // when the context cannot run them.
  bool Init(std::string* error);
  void Submit(const RenderFrame& frame) override;
  const char* name() const override { return "gles3"; }

  // Size in pixels of what Submit draws: the default framebuffer's, unless a
  // present size is set.
  void SetFramebufferSize(int w, int h) {
    fbWidth_ = w;
    fbHeight_ = h;
  }
  // The window's framebuffer when it is not the drawn size (a resolution
  // scale): frames are drawn off screen at the framebuffer size and stretched
  // over the window. 0, 0 draws straight into the window.
  void SetPresentSize(int w, int h) {
    presentWidth_ = w;
    presentHeight_ = h;
  }
  // False once an off-screen target could not be made: draw at the window's size.
  bool canScale() const { return !scaleFailed_; }
  // The size the last frame was drawn at.
  int drawnWidth() const { return drawnWidth_; }
  int drawnHeight() const { return drawnHeight_; }
  // The window's last frame's pixels, RGBA8, top row first.
  std::vector<std::uint8_t> ReadPixels(int* width, int* height) const;

  // Frees each mesh's CPU copy once it is on the GPU (the browser does; the
  // window keeps them). Such a mesh cannot be uploaded again to a new context.
  void SetReleaseCpuMeshes(bool release) { releaseCpuMeshes_ = release; }
  // Meshes that came with no CPU copy and no GPU one (drawn by an earlier context).
  std::size_t meshesLost() const { return meshesLost_; }
  std::size_t lastDrawCalls() const { return lastDrawCalls_; }
  std::size_t cachedMeshCount() const { return meshes_.size(); }
  std::size_t cachedTextureCount() const { return textures_.size(); }

 private:
  struct GpuMesh {
    std::weak_ptr<const Mesh> owner;
    std::uint32_t version = 0;
    unsigned vao = 0, vbo = 0, ibo = 0;
  };
  struct GpuTexture {
    std::weak_ptr<const Texture2D> owner;
    std::uint32_t version = 0;
    unsigned id = 0;
  };
  struct Program {
    unsigned id = 0;
    int uViewProj = -1, uModel = -1, uNormalMat = -1, uColor = -1, uEmission = -1, uLightDir = -1, uLightColor = -1,
        uAmbient = -1, uLit = -1, uUseTex = -1, uTex = -1, uFog = -1, uFogColor = -1, uCamPos = -1, uShape = -1,
        uSdf = -1, uScreen = -1;
  };

  const GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh);
  unsigned TextureFor(const std::shared_ptr<Texture2D>& tex);
  void DrawView(const RenderView& v);
  void DrawItems(const std::vector<DrawItem>& items, const RenderView& v, bool transparent);
  void DrawDynamic(const DynamicBatch& b, const RenderView& v);
  // Batches from `first` on (the ones before it are covered).
  void DrawUi(const UiDrawList& ui, int width, int height, std::size_t first);
  void Sweep();
  bool Build(Program& p, const char* vs, const char* fs, std::string* error);
  // The off-screen target of a scaled frame, made for this size (false when
  // the driver refuses it).
  bool EnsureTarget(int w, int h);
  void FreeTarget();
  // Stretches the drawn frame over the window.
  void Present(int w, int h);

  // Multisampled like the window when it is (resolved into the texture).
  struct Target {
    int width = 0, height = 0;
    unsigned fbo = 0, color = 0, depth = 0;
    unsigned msFbo = 0, msColor = 0, msDepth = 0;
  };
  Target target_;
  int samples_ = 0;
  bool scaleFailed_ = false;
  int presentWidth_ = 0, presentHeight_ = 0;
  int drawnWidth_ = 0, drawnHeight_ = 0;

  Program world_, ui_;
  unsigned dynVao_ = 0, dynVbo_ = 0, dynIbo_ = 0;
  unsigned uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  unsigned white_ = 0;
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
  bool releaseCpuMeshes_ = false;
  std::size_t meshesLost_ = 0;
  // Mesh bytes sent to the GPU this frame, and how many a frame may send.
  static constexpr std::size_t kUploadBytesPerFrame = 512 * 1024;
  std::size_t uploadedBytes_ = 0;
  std::unordered_map<std::uint64_t, GpuTexture> textures_;
  int fbWidth_ = 0, fbHeight_ = 0;
  std::size_t lastDrawCalls_ = 0;
  long frames_ = 0;
  bool ready_ = false;
};

}  // namespace cf
