/*
 * Registers the canvas type with its one field, sortOrder.
 */
#include "platform/Canvas.h"

#include "platform/TypeRegistry.h"

namespace th {

void Canvas::Register() {
  TypeRegistry::Get().Register<Canvas>().Field("sortOrder", &Canvas::sortOrder);
}

}  // namespace th
