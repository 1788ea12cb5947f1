/*
 * Turns a RenderFrame into OpenGL ES calls. Submit picks the drawing size, draws the views with
 * the world program unless a menu covers them, then the interface with the UI program, and for a
 * scaled frame stretches the off-screen picture over the window. Meshes and textures are uploaded
 * on first use and cached by unique id and version; the caches hold weak references, so Sweep can
 * free entries whose owner is gone. Init must succeed first, as Submit returns at once until
 * ready_ is set. DrawItems and DrawDynamic rely on the program and view uniforms that DrawView has
 * set.
 */
#include "engine/render/backends/gles3/gles3_backend.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/core/log.h"

namespace cf {

namespace {

// One shader pair for every 3D thing: lit or unlit, meshes (model matrix) or
// world-space dynamic batches (identity model), solid or soft round spots.
const char* kWorldVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec3 uCamPos;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out float vDist;
void main() {
  vec4 wp = uModel * vec4(aPos, 1.0);
  gl_Position = uViewProj * wp;
  vNormal = uNormalMat * aNormal;
  vColor = aColor;
  vUv = aUv;
  vDist = length(wp.xyz - uCamPos);
}
)";

// Fog comes after lighting, so a distant lit surface fades fully into the fog colour: with start
// 10 and end 30, a fragment 20 away is half fog. The 0.001 floor avoids dividing by zero when
// start equals end. Shape 1 fades alpha from radius 0.45 to nothing at 1.0; shape 2 rebuilds the
// base colour, so the texture's own rgb never tints text.
const char* kWorldFs = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in float vDist;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uLit;
uniform int uUseTex;
uniform int uShape;
uniform sampler2D uTex;
uniform vec4 uFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  vec4 base = vColor * uColor;
  if (uUseTex == 1) base *= texture(uTex, vUv);
  if (uShape == 1) {
    float r = length(vUv * 2.0 - 1.0);
    base.a *= 1.0 - smoothstep(0.45, 1.0, r);
  } else if (uShape == 2) {
    // Text: the texture's alpha is a distance field, 0.5 on the outline.
    float d = texture(uTex, vUv).a;
    float w = max(fwidth(d) * 0.75, 0.02);
    base = vec4(vColor.rgb * uColor.rgb, vColor.a * uColor.a * smoothstep(0.5 - w, 0.5 + w, d));
  }
  vec3 c = base.rgb;
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float d = max(dot(n, uLightDir), 0.0);
    // Half-Lambert wrap keeps the shaded side readable on small screens.
    float wrap = d * 0.8 + 0.2 * (dot(n, uLightDir) * 0.5 + 0.5);
    c = c * (uAmbient + uLightColor * wrap) + uEmission;
  }
  if (uFog.z > 0.5) {
    float f = clamp((vDist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    c = mix(c, uFogColor, f);
  }
  fragColor = vec4(c, base.a);
}
)";

// Screen-space UI: pixels (origin bottom-left) to clip space; text atlases hold distance fields.
const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

// The width of the soft edge follows how fast the distance changes per screen pixel, so text stays
// sharp at different sizes. The 0.02 floor keeps the two smoothstep edges apart where the field is
// flat; equal edges would give an undefined result.
const char* kUiFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uSdf;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUv);
  if (uSdf == 1) {
    float d = t.a;
    float w = max(fwidth(d) * 0.75, 0.02);
    fragColor = vec4(vColor.rgb, vColor.a * smoothstep(0.5 - w, 0.5 + w, d));
  } else {
    fragColor = vColor * t;
  }
}
)";

// Interleaved layout of a static mesh's buffer, 36 bytes a vertex: 12 + 12 + 4 + 8. The attribute
// pointers in Upload use these offsets, so a changed field must be matched there.
struct MeshVertex {
  float pos[3];
  float normal[3];
  std::uint8_t color[4];
  float uv[2];
};

// Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255. The clamp comes
// first because converting an out-of-range float to a byte is undefined.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Returns a shader the caller must delete, or 0 after writing the driver's log to *error, cut to
// what fits the buffer. error may be null.
unsigned Compile(GLenum kind, const char* src, std::string* error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Column-major 3x3 normal matrix: inverse transpose of the model's upper 3x3.
void NormalMatrix(const Matrix4x4& m, float out[9]) {
  // The indices are swapped in the copy, which does the transpose. A model stretched by 2 along x
  // gets 0.5 there, keeping normals perpendicular to the surface; their length changes, so the
  // fragment shader normalizes them again.
  Matrix4x4 inv = m.inverse();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.at(c, r);
}

}  // namespace

Gles3Backend::Gles3Backend() = default;

// Without a successful Init this makes no GL calls. Otherwise the context must still be current
// here.
Gles3Backend::~Gles3Backend() {
  if (!ready_) return;
  for (auto& [id, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
  glDeleteVertexArrays(1, &dynVao_);
  glDeleteBuffers(1, &dynVbo_);
  glDeleteBuffers(1, &dynIbo_);
  glDeleteVertexArrays(1, &uiVao_);
  glDeleteBuffers(1, &uiVbo_);
  glDeleteBuffers(1, &uiIbo_);
  glDeleteTextures(1, &white_);
  FreeTarget();
  glDeleteProgram(world_.id);
  glDeleteProgram(ui_.id);
}

// Compiles and links one program, then looks up its uniforms. A failed stage returns false at
// once, with its log in *error.
bool Gles3Backend::Build(Program& p, const char* vs, const char* fs, std::string* error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return false;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, v);
  glAttachShader(p.id, f);
  glLinkProgram(p.id);
  // The shaders are still attached, so GL only marks them for deletion and drops them together
  // with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
    if (error) *error = std::string("link: ") + log;
    return false;
  }
  // Both programs share this list of names. One that a program lacks, such as uModel in the UI
  // shader, yields -1, and GL silently ignores uniforms set at location -1.
  auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
  p.uViewProj = u("uViewProj");
  p.uModel = u("uModel");
  p.uNormalMat = u("uNormalMat");
  p.uColor = u("uColor");
  p.uEmission = u("uEmission");
  p.uLightDir = u("uLightDir");
  p.uLightColor = u("uLightColor");
  p.uAmbient = u("uAmbient");
  p.uLit = u("uLit");
  p.uUseTex = u("uUseTex");
  p.uTex = u("uTex");
  p.uFog = u("uFog");
  p.uFogColor = u("uFogColor");
  p.uCamPos = u("uCamPos");
  p.uShape = u("uShape");
  p.uSdf = u("uSdf");
  p.uScreen = u("uScreen");
  return true;
}

// ready_ is set as the last step, so a failure anywhere leaves Submit doing nothing.
bool Gles3Backend::Init(std::string* error) {
  if (!Build(world_, kWorldVs, kWorldFs, error)) return false;
  if (!Build(ui_, kUiVs, kUiFs, error)) return false;

  glGenVertexArrays(1, &dynVao_);
  glGenBuffers(1, &dynVbo_);
  glGenBuffers(1, &dynIbo_);
  // The vertex array must be bound first: it records the attribute layout, the vertex buffer
  // behind each attribute and the index buffer. Drawing later needs just this one bind to bring
  // them all back.
  glBindVertexArray(dynVao_);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo_);
  const GLsizei ds = sizeof(DynamicVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ds, reinterpret_cast<void*>(offsetof(DynamicVertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ds, reinterpret_cast<void*>(offsetof(DynamicVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, ds, reinterpret_cast<void*>(offsetof(DynamicVertex, uv)));
  // Dynamic vertices carry no normal, so location 1 stays off and DrawDynamic supplies a constant
  // instead.
  glDisableVertexAttribArray(1);

  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glGenBuffers(1, &uiIbo_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  const GLsizei us = sizeof(UiVertex);
  // The UI shader numbers its inputs differently from the world shader: here 1 is the uv and 2 the
  // colour, so the two vertex arrays cannot be swapped.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glBindVertexArray(0);

  // Stands in wherever a texture is null: multiplying by white leaves the vertex colour unchanged,
  // so the shaders need no separate untextured path.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // GL's default minifying filter expects mipmaps. With just one level uploaded the texture would
  // count as incomplete and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // The window's own multisampling, which a scaled frame keeps.
  GLint samples = 0;
  // Reads the framebuffer bound at this moment, so Init has to run while the window's is bound.
  glGetIntegerv(GL_SAMPLES, &samples);
  samples_ = std::max(0, static_cast<int>(samples));

  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    if (error) *error = "GL error " + std::to_string(err) + " while setting up";
    return false;
  }
  ready_ = true;
  return true;
}

// Returns the mesh's GPU copy, uploading it when it is new or its version has changed. Null means
// it cannot be drawn this frame, and DrawItems skips it. The pointer stays valid while other
// meshes are added, because unordered_map does not move its elements, but not after Sweep erases
// the entry.
const Gles3Backend::GpuMesh* Gles3Backend::Upload(const std::shared_ptr<const Mesh>& mesh) {
  auto found = meshes_.find(mesh->uniqueId());
  // This check precedes the one for released data: a mesh whose CPU copy is gone still draws from
  // its buffers as long as the version matches. A hit costs nothing of the frame's upload share.
  if (found != meshes_.end() && found->second.vao && found->second.version == mesh->version()) return &found->second;
  if (mesh->cpuDataReleased()) {
    // Released for an earlier context: nothing left to upload.
    ++meshesLost_;
    return nullptr;
  }
  // A new map brings megabytes of meshes at once; past a frame's share they
  // wait for the next frames (under the loading screen), one always going.
  const std::size_t bytes =
      mesh->vertices().size() * sizeof(MeshVertex) + mesh->triangles().size() * sizeof(std::uint32_t);
  // With 300 KB already sent, a 200 KB mesh still fits in 512 KB but a 250 KB one waits. A 2 MB
  // mesh goes through if it is the frame's first, otherwise it could never be uploaded.
  if (uploadedBytes_ > 0 && uploadedBytes_ + bytes > kUploadBytesPerFrame) return nullptr;
  uploadedBytes_ += bytes;
  // A changed mesh keeps its entry and GL names; glBufferData below replaces the old contents.
  GpuMesh& g = found != meshes_.end() ? found->second : meshes_[mesh->uniqueId()];
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  g.owner = mesh;
  // Recorded with the upload, so the next call finds a match and skips all of this.
  g.version = mesh->version();
  const auto& p = mesh->vertices();
  const auto& n = mesh->normals();
  const auto& c = mesh->colors();
  const auto& uv = mesh->uv();
  std::vector<MeshVertex> verts(p.size());
  for (std::size_t i = 0; i < p.size(); ++i) {
    MeshVertex& v = verts[i];
    v.pos[0] = p[i].x;
    v.pos[1] = p[i].y;
    v.pos[2] = p[i].z;
    // Normals, colours and uvs may be missing or shorter than the positions. The gaps become up,
    // white and (0, 0), so each vertex is complete.
    Vector3 nn = i < n.size() ? n[i] : Vector3::up();
    v.normal[0] = nn.x;
    v.normal[1] = nn.y;
    v.normal[2] = nn.z;
    Color cc = i < c.size() ? c[i] : Color::white();
    v.color[0] = Byte(cc.r);
    v.color[1] = Byte(cc.g);
    v.color[2] = Byte(cc.b);
    v.color[3] = Byte(cc.a);
    Vector2 t = i < uv.size() ? uv[i] : Vector2{};
    v.uv[0] = t.x;
    v.uv[1] = t.y;
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)), verts.data(),
               GL_STATIC_DRAW);
  // Bound while g.vao is current, so the vertex array remembers this index buffer and DrawItems
  // need not bind it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->triangles().size() * sizeof(std::uint32_t)),
               mesh->triangles().data(), GL_STATIC_DRAW);
  const GLsizei s = sizeof(MeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(MeshVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  // GL_TRUE maps bytes 0 to 255 onto 0 to 1, undoing Byte: 128 arrives in the shader as about
  // 0.502.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, reinterpret_cast<void*>(offsetof(MeshVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  // Unbound so that a later index buffer bind cannot overwrite the one recorded in this mesh's
  // vertex array.
  glBindVertexArray(0);
  // The mesh was handed over to be drawn; its geometry now lives on the GPU.
  if (releaseCpuMeshes_) const_cast<Mesh&>(*mesh).ReleaseCpuData();
  return &g;
}

// Returns a texture name without promising that it is bound: a cache hit makes no GL call, so
// callers bind the result themselves. Null gives the white texture.
unsigned Gles3Backend::TextureFor(const std::shared_ptr<Texture2D>& tex) {
  if (!tex) return white_;
  GpuTexture& g = textures_[tex->uniqueId()];
  if (g.id && g.version == tex->version()) return g.id;
  bool fresh = !g.id;
  if (fresh) glGenTextures(1, &g.id);
  g.owner = tex;
  g.version = tex->version();
  glBindTexture(GL_TEXTURE_2D, g.id);
  // Rows are stored bottom first, which is what GL expects for uv (0, 0) at the bottom.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               tex->rgba().data());
  // Filter and wrap are read just at upload, so changing them alone has no effect until the
  // texture's version changes. Neither filter uses mipmaps, as none are made.
  bool point = tex->filterMode == FilterMode::Point;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
  GLint wrap = tex->wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return g.id;
}

// Draws one frame. The counters for draw calls and uploaded bytes start again here, which gives
// waiting meshes a new share.
void Gles3Backend::Submit(const RenderFrame& frame) {
  if (!ready_) return;
  ++frames_;
  lastDrawCalls_ = 0;
  uploadedBytes_ = 0;
  int w = fbWidth_ > 0 ? fbWidth_ : frame.width;
  int h = fbHeight_ > 0 ? fbHeight_ : frame.height;
  // EnsureTarget comes last in the test, so no target is made when the sizes agree. Drawing
  // 1280x720 for a 1920x1080 window is scaled; if the target is refused, the frame goes straight
  // to the window.
  const bool scaled =
      presentWidth_ > 0 && presentHeight_ > 0 && (presentWidth_ != w || presentHeight_ != h) && EnsureTarget(w, h);
  if (scaled) glBindFramebuffer(GL_FRAMEBUFFER, target_.msFbo ? target_.msFbo : target_.fbo);
  drawnWidth_ = w;
  drawnHeight_ = h;
  glViewport(0, 0, w, h);
  // glClear obeys the scissor, depth mask and colour mask, so leftovers from earlier drawing would
  // make the clears partial.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The interface is laid out in the frame's units, which may differ from the framebuffer's
  // pixels; DrawUi converts between them.
  const int uiW = frame.width > 0 ? frame.width : w, uiH = frame.height > 0 ? frame.height : h;
  // A full-screen opaque menu (the home screen, the loading screen) hides the
  // world and every batch before it: they are not drawn, a big saving where
  // pixels are dear (phones at 3x, software GL).
  const int cover = frame.ui.CoveringBatch(static_cast<float>(uiW), static_cast<float>(uiH));
  if (frame.views.empty() || cover >= 0) {
    // Nothing of the world shows: a plain background under the UI.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (cover < 0)
    for (const RenderView& v : frame.views) DrawView(v);
  // A cover index of 3 skips batches 0 to 2 and starts with the covering one; a negative index
  // means no cover, so all are drawn.
  DrawUi(frame.ui, uiW, uiH, cover < 0 ? 0 : static_cast<std::size_t>(cover));
  if (scaled) Present(w, h);
  // About every two seconds at 60 frames a second, and after drawing, when no pointer from Upload
  // is in use.
  if (frames_ % 120 == 0) Sweep();
}

// Reuses the target while the size stays the same and rebuilds it otherwise. A rebuild leaves the
// window's framebuffer bound, so Submit binds the target after this returns.
bool Gles3Backend::EnsureTarget(int w, int h) {
  if (scaleFailed_) return false;
  if (target_.fbo && target_.width == w && target_.height == h) return true;
  FreeTarget();
  Target& t = target_;
  t.width = w;
  t.height = h;
  glGenTextures(1, &t.color);
  glBindTexture(GL_TEXTURE_2D, t.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Linear: the stretch over the window blends neighbours rather than doubling pixels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  // Attaches to whichever framebuffer is bound at the call, so the bind must come first. Zero
  // samples gives ordinary storage.
  auto makeDepth = [&](unsigned& rb, int samples) {
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
  };
  if (samples_ > 0) {
    glGenFramebuffers(1, &t.msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.msFbo);
    glGenRenderbuffers(1, &t.msColor);
    glBindRenderbuffer(GL_RENDERBUFFER, t.msColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.msColor);
    makeDepth(t.msDepth, samples_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // This many samples off screen is too many for the driver: draw without.
      Debug::LogWarning("Renderer: no multisampled off-screen target with " + std::to_string(samples_) +
                        " samples; the scaled frame is drawn without");
      // Stays zero, so targets made later for other sizes do not retry multisampling.
      samples_ = 0;
      glDeleteFramebuffers(1, &t.msFbo);
      glDeleteRenderbuffers(1, &t.msColor);
      glDeleteRenderbuffers(1, &t.msDepth);
      t.msFbo = t.msColor = t.msDepth = 0;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  // With multisampling, fbo just receives resolved colour and needs no depth; without it the scene
  // is drawn here and must have one.
  if (!t.msFbo) makeDepth(t.depth, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (complete) return true;
  Debug::LogError("Renderer: no off-screen target of " + std::to_string(w) + "x" + std::to_string(h) +
                  "; drawing at the window's size");
  FreeTarget();
  // Remembered for good, so a refusing driver is not asked again every frame; canScale then
  // reports false.
  scaleFailed_ = true;
  return false;
}

void Gles3Backend::FreeTarget() {
  Target& t = target_;
  // Deleting name 0 is a no-op in GL, so a half-made target goes too.
  glDeleteFramebuffers(1, &t.fbo);
  glDeleteFramebuffers(1, &t.msFbo);
  glDeleteRenderbuffers(1, &t.depth);
  glDeleteRenderbuffers(1, &t.msColor);
  glDeleteRenderbuffers(1, &t.msDepth);
  glDeleteTextures(1, &t.color);
  // Zeroes the names and the size, so the next EnsureTarget cannot take the deleted target for a
  // usable one.
  t = Target{};
}

void Gles3Backend::Present(int w, int h) {
  // A multisampled renderbuffer cannot be sampled as a texture, so its colour is first resolved
  // into the one that is. Resolving requires equal rectangles, which is why the stretch is a
  // separate step.
  if (target_.msFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_.fbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  // A quad through the UI's shader rather than a blit: a blit cannot stretch
  // into a multisampled window.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const float pw = static_cast<float>(presentWidth_), ph = static_cast<float>(presentHeight_);
  glViewport(0, 0, presentWidth_, presentHeight_);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Off so the picture replaces the window's contents; blending would let the old contents through
  // wherever the stored alpha is below 1.
  glDisable(GL_BLEND);
  glUseProgram(ui_.id);
  glUniform2f(ui_.uScreen, pw, ph);
  glUniform1i(ui_.uSdf, 0);
  glUniform1i(ui_.uTex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, target_.color);
  const Color white = Color::white();
  // With uScreen set to the window's size, corners in window pixels fill it exactly. Both the
  // texture and the window start at the bottom left, so nothing is flipped.
  const UiVertex quad[4] = {
      {{0, 0}, {0, 0}, white}, {{pw, 0}, {1, 0}, white}, {{pw, ph}, {1, 1}, white}, {{0, ph}, {0, 1}, white}};
  const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STREAM_DRAW);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  glEnable(GL_DEPTH_TEST);
  ++lastDrawCalls_;
}

// Draws one camera's part of the frame: opaque items first, then everything blended on top of
// them.
void Gles3Backend::DrawView(const RenderView& v) {
  GLint x = static_cast<GLint>(v.pixelRect.x), y = static_cast<GLint>(v.pixelRect.y);
  GLsizei w = static_cast<GLsizei>(v.pixelRect.width), h = static_cast<GLsizei>(v.pixelRect.height);
  glViewport(x, y, w, h);
  // The viewport does not limit glClear, but the scissor does. Without it, a small view would wipe
  // the others already drawn.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  GLbitfield clear = 0;
  if (v.clearColor) {
    glClearColor(v.background.r, v.background.g, v.background.b, 1.0f);
    clear |= GL_COLOR_BUFFER_BIT;
  }
  if (v.clearDepth) clear |= GL_DEPTH_BUFFER_BIT;
  glDepthMask(GL_TRUE);
  if (clear) glClear(clear);
  glDisable(GL_SCISSOR_TEST);

  glUseProgram(world_.id);
  glUniformMatrix4fv(world_.uViewProj, 1, GL_FALSE, v.viewProjection.m);
  // The shader wants the direction towards the light. Light falling along (0, -1, 0) becomes (0,
  // 1, 0), so an upward normal gets a wrap of 0.8 + 0.2 = 1.
  Vector3 toLight = -v.light.direction;
  glUniform3f(world_.uLightDir, toLight.x, toLight.y, toLight.z);
  Color lc = v.light.color * v.light.intensity;
  glUniform3f(world_.uLightColor, lc.r, lc.g, lc.b);
  glUniform3f(world_.uAmbient, v.light.ambient.r, v.light.ambient.g, v.light.ambient.b);
  glUniform3f(world_.uCamPos, v.position.x, v.position.y, v.position.z);
  glUniform3f(world_.uFogColor, v.fog.color.r, v.fog.color.g, v.fog.color.b);
  glUniform1i(world_.uTex, 0);
  glActiveTexture(GL_TEXTURE0);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // left-handed frame: front faces wind clockwise on screen
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  DrawItems(v.opaque, v, false);

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Blended things are still hidden by opaque ones but do not hide each other. They therefore show
  // in list order: shadows, transparent items, then dynamic batches.
  glDepthMask(GL_FALSE);
  for (const DynamicBatch& b : v.shadows) DrawDynamic(b, v);
  DrawItems(v.transparent, v, true);
  for (const DynamicBatch& b : v.dynamic) DrawDynamic(b, v);
  // Writing is turned back on because a depth clear does nothing while the mask is off.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Keeps the order of the list, which matters for transparent items. The per-item uniforms are set
// anew each time, since DrawDynamic and earlier items change the same ones.
void Gles3Backend::DrawItems(const std::vector<DrawItem>& items, const RenderView& v, bool transparent) {
  for (const DrawItem& d : items) {
    const GpuMesh* g = Upload(d.mesh);
    if (!g) continue;
    if (d.doubleSided || transparent)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    // Each blended item sets its own function, or one after an additive item would add too. In the
    // opaque pass blending is off, so the function has no effect.
    if (d.shader == ShaderKind::Additive)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else if (transparent)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUniformMatrix4fv(world_.uModel, 1, GL_FALSE, d.model.m);
    float nm[9];
    NormalMatrix(d.model, nm);
    glUniformMatrix3fv(world_.uNormalMat, 1, GL_FALSE, nm);
    glUniform4f(world_.uColor, d.color.r, d.color.g, d.color.b, d.color.a);
    glUniform3f(world_.uEmission, d.emission.r, d.emission.g, d.emission.b);
    glUniform1i(world_.uLit, d.shader == ShaderKind::Lit ? 1 : 0);
    glUniform1i(world_.uShape, 0);
    // Fog needs both the view and the item to allow it. The switch travels in uFog.z, which the
    // shader compares with 0.5.
    bool fog = v.fog.enabled && d.fog;
    glUniform4f(world_.uFog, v.fog.start, v.fog.end, fog ? 1.0f : 0.0f, 0.0f);
    glUniform1i(world_.uUseTex, d.texture ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(d.texture));
    glBindVertexArray(g->vao);
    // GL takes the start as a byte offset into the index buffer: an indexStart of 300 becomes
    // 1200.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.range.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(d.range.indexStart) * sizeof(std::uint32_t)));
    ++lastDrawCalls_;
  }
  glBindVertexArray(0);
}

// Draws vertices that are already in world space, unlit and without fog. Culling is off, so both
// sides show whichever way the triangles wind.
void Gles3Backend::DrawDynamic(const DynamicBatch& b, const RenderView& v) {
  if (b.indices.empty()) return;
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_SRC_ALPHA, b.shader == ShaderKind::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  static const Matrix4x4 kIdentity;
  static const float kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  glUniformMatrix4fv(world_.uModel, 1, GL_FALSE, kIdentity.m);
  glUniformMatrix3fv(world_.uNormalMat, 1, GL_FALSE, kIdentity3);
  glUniform4f(world_.uColor, 1, 1, 1, 1);
  glUniform3f(world_.uEmission, 0, 0, 0);
  glUniform1i(world_.uLit, 0);
  glUniform1i(world_.uShape, b.shape == DynamicShape::SoftDisc ? 1 : b.shape == DynamicShape::Text ? 2 : 0);
  glUniform4f(world_.uFog, v.fog.start, v.fog.end, 0.0f, 0.0f);
  // Text does not need this flag: its branch in the shader samples the texture by itself.
  glUniform1i(world_.uUseTex, b.texture && b.shape != DynamicShape::Text ? 1 : 0);
  glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
  glBindVertexArray(dynVao_);
  // Constant attribute values belong to the context, not to the vertex array, so this is set again
  // for each batch.
  glVertexAttrib3f(1, 0, 1, 0);
  // The vertex buffer binding is not part of the vertex array either and must be explicit for the
  // upload. The index data goes to dynIbo_ through dynVao_.
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(DynamicVertex)), b.vertices.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.indices.size() * sizeof(std::uint32_t)),
               b.indices.data(), GL_STREAM_DRAW);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  ++lastDrawCalls_;
}

// Draws in list order without a depth test, so later batches cover earlier ones.
void Gles3Backend::DrawUi(const UiDrawList& ui, int width, int height, std::size_t first) {
  if (ui.batches.size() <= first) return;
  int fw = fbWidth_ > 0 ? fbWidth_ : width, fh = fbHeight_ > 0 ? fbHeight_ : height;
  glViewport(0, 0, fw, fh);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(ui_.id);
  glUniform2f(ui_.uScreen, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(ui_.uTex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  // Clip rectangles are in interface units, but the scissor takes framebuffer pixels. An 800-wide
  // layout on 1600 pixels gives 2, so a clip at x 10 starts at pixel 20. The minimum of 1 avoids
  // dividing by zero.
  float sx = static_cast<float>(fw) / static_cast<float>(std::max(width, 1));
  float sy = static_cast<float>(fh) / static_cast<float>(std::max(height, 1));
  for (std::size_t k = first; k < ui.batches.size(); ++k) {
    const UiBatch& b = ui.batches[k];
    if (b.indices.empty()) continue;
    // An empty clip rectangle means no clipping, not that the batch is hidden.
    if (b.clip.width > 0 && b.clip.height > 0) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<GLint>(b.clip.x * sx), static_cast<GLint>(b.clip.y * sy),
                static_cast<GLsizei>(b.clip.width * sx + 0.5f), static_cast<GLsizei>(b.clip.height * sy + 0.5f));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glUniform1i(ui_.uSdf, b.kind == UiBatchKind::Text ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(UiVertex)), b.vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.indices.size() * sizeof(std::uint32_t)),
                 b.indices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_INT, nullptr);
    ++lastDrawCalls_;
  }
  // The last batch may have left its clip on, which would also limit later drawing.
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glEnable(GL_DEPTH_TEST);
}

// Frees the GPU copies of meshes and textures that nobody owns any more. erase returns the next
// entry, so the loops advance by hand only past those they keep.
void Gles3Backend::Sweep() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Reads the framebuffer currently bound, which after Submit is the window's. Its size is the
// present size whenever one is set, even if no scaling was needed.
std::vector<std::uint8_t> Gles3Backend::ReadPixels(int* width, int* height) const {
  const bool scaled = presentWidth_ > 0 && presentHeight_ > 0;
  int w = scaled ? presentWidth_ : fbWidth_, h = scaled ? presentHeight_ : fbHeight_;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  // An empty result leaves *width and *height untouched.
  if (w <= 0 || h <= 0) return {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL rows start at the bottom; images start at the top.
  std::vector<std::uint8_t> flipped(px.size());
  // Bytes in a row of RGBA pixels. With a height of 3, source row 0 is copied to row 2 and row 1
  // stays in place.
  std::size_t row = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(&flipped[static_cast<std::size_t>(h - 1 - y) * row], &px[static_cast<std::size_t>(y) * row], row);
  if (width) *width = w;
  if (height) *height = h;
  return flipped;
}

}  // namespace cf
