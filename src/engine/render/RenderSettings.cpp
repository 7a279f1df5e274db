/*
 * Gives the lighting and fog fields string names in the type registry, and finds the scene's
 * settings or falls back to defaults.
 */
#include "platform/RenderSettings.h"

#include "platform/Scene.h"
#include "platform/TypeRegistry.h"

namespace th {

void RenderSettings::Register() {
  TypeRegistry::Get()
      .Register<RenderSettings>()
      .Field("lightDirection", &RenderSettings::lightDirection)
      .Field("lightColor", &RenderSettings::lightColor)
      .Field("lightIntensity", &RenderSettings::lightIntensity)
      .Field("ambientColor", &RenderSettings::ambientColor)
      .Field("fog", &RenderSettings::fog)
      .Field("fogColor", &RenderSettings::fogColor)
      .Field("fogStart", &RenderSettings::fogStart)
      .Field("fogEnd", &RenderSettings::fogEnd);
}

const RenderSettings& RenderSettings::Current() {
  // Static, so the returned reference stays valid when the scene has no settings object.
  static const RenderSettings defaults;
  if (RenderSettings* s = Scene::FindFirst<RenderSettings>()) return *s;
  return defaults;
}

}  // namespace th
