/*
 * Runs the registration of the engine's built-in component types, a single time per process. The
 * order of the calls matters where one type builds on another: a base has to be registered before
 * the types derived from it, so a new type belongs below its base.
 */
#include "engine/core/EngineTypes.h"

#include "platform/AimConstraint.h"
#include "platform/Animator.h"
#include "platform/BipedIK.h"
#include "platform/BoxCollider.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/CanvasGroup.h"
#include "platform/CapsuleCollider.h"
#include "platform/Collider.h"
#include "platform/HandPoser.h"
#include "platform/HumanoidRig.h"
#include "platform/Image.h"
#include "platform/MeshCollider.h"
#include "platform/MeshRenderer.h"
#include "platform/OffscreenIndicator.h"
#include "platform/ParticleSystem.h"
#include "platform/Puppet.h"
#include "platform/RectTransform.h"
#include "platform/RenderSettings.h"
#include "platform/RichText.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "platform/SpriteRenderer.h"
#include "platform/Text.h"

namespace th {

void RegisterEngineTypes() {
  // Being static, the flag outlives any single world, so creating another world does not register
  // the types again.
  static bool registered = false;
  if (registered) return;
  // Set before the registrations rather than after, so a nested call made during one of them
  // returns at once.
  registered = true;
  // One line per runtime component type.
  HumanoidRig::Register();
  Animator::Register();
  BipedIK::Register();
  HandPoser::Register();
  AimConstraint::Register();
  Puppet::Register();
  Rigidbody::Register();
  Collider::Register();  // before the shapes, its kinds
  SphereCollider::Register();
  BoxCollider::Register();
  CapsuleCollider::Register();
  MeshCollider::Register();
  RectTransform::Register();
  Canvas::Register();
  CanvasGroup::Register();
  Image::Register();
  Button::Register();
  Text::Register();
  RichText::Register();  // after Text, its base
  SpriteRenderer::Register();
  Camera::Register();
  MeshRenderer::Register();
  ParticleSystem::Register();
  RenderSettings::Register();
  OffscreenIndicator::Register();
}

}  // namespace th
