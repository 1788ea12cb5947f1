#pragma once
// Puts a map's navigation mesh into its world while the surface is enabled:
// registered in OnEnable, removed in OnDisable. It runs before ordinary
// components so that agents and scripts of the same scene find the mesh in
// their own Awake / OnEnable.
#include <memory>

#include "engine/core/component.h"
#include "engine/nav/nav_mesh.h"

namespace cf {

class NavMeshSurface : public Component {
 public:
  NavMeshSurface() = default;
  explicit NavMeshSurface(std::shared_ptr<NavMeshData> data) : navMeshData(std::move(data)) {}

  // The mesh, in world coordinates (the surface's own transform is not applied).
  std::shared_ptr<NavMeshData> navMeshData;

  int executionOrder() const override { return -1000; }
  void OnEnable() override { AddData(); }
  void OnDisable() override { RemoveData(); }

  // Registers navMeshData now (again after a change); removes the previous registration.
  void AddData();
  void RemoveData();
  bool registered() const { return instance_.id != 0; }

 private:
  NavMeshDataInstance instance_;
};

}  // namespace cf
