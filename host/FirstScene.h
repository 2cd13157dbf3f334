#pragma once

namespace host {

inline constexpr const char* kFirstSceneName = "FirstScene";
inline constexpr const char* kGameStateName = "GameState";

// Builds the first scene: "MainStart" with its start component, the inactive "GameState" with
// the loader component (debug switch from the player settings), and "UI Root" with its camera
// "UI Root/Camera".
void BuildFirstScene();
// Registers "FirstScene" with the scene manager.
void RegisterFirstScene();

}  // namespace host
