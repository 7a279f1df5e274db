#pragma once
// A data asset kept for level data; no code reads it.

struct PlayerData {
  float MovementSpeed = 0;
  float DragSpeed = 0;
};
