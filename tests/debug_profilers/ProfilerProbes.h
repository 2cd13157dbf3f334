#pragma once

// Engine objects of the tests' own types, each with a size the test sets, and a clean slate of
// folders and world for each test.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/engine/AnimationClip.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Object.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Texture.h"
#include "support/TempDir.h"

namespace profilertest {

template <class Base>
class Sized : public Base {
 public:
  template <class... Args>
  explicit Sized(std::size_t bytes, Args&&... args)
      : Base(std::forward<Args>(args)...), bytes(bytes) {}
  std::size_t RuntimeMemoryBytes() const override { return bytes; }
  std::size_t bytes;
};

// A kind of texture: counts as a texture.
class ProbeTexture : public Sized<gfx::Texture2D> {
 public:
  ProbeTexture(std::string name, std::size_t bytes, int w = 4, int h = 4)
      : Sized(bytes, w, h, gfx::TextureFormat::RGBA32, std::move(name)) {}
};
class ProbeMesh : public Sized<gfx::Mesh> {
 public:
  ProbeMesh(std::string name, std::size_t bytes) : Sized(bytes, std::move(name)) {}
};
class ProbeClip : public Sized<engine::AnimationClip> {
 public:
  ProbeClip(std::string name, std::size_t bytes, float length = 1.5f)
      : Sized(bytes, std::move(name), length) {}
};
class OtherProbeClip : public ProbeClip {
 public:
  using ProbeClip::ProbeClip;
};
class ProbeSound : public Sized<engine::AudioClip> {
 public:
  ProbeSound(std::string name, std::size_t bytes) : Sized(bytes, std::move(name), 2.0f) {}
};
// Of none of the nine kinds.
class ProbeOther : public Sized<engine::Object> {
 public:
  ProbeOther(std::string name, std::size_t bytes) : Sized(bytes, std::move(name)) {}
};

// The persistent folder in a temporary folder (the debug folder lies below it), a fresh world,
// local time in UTC so that file names are known.
class ProfilerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string debugFolder() const;

  testing_support::TempDir dir;

 private:
  std::string oldTz_;
  bool hadTz_ = false;
};

}  // namespace profilertest
