#include "engine/Scheduler.h"
// Placeholder until the scheduler lands: nothing is ever scheduled.
namespace th {
void Scheduler::Advance() {}
void Scheduler::RunEndOfFrame() {}
void Scheduler::OnComponentDestroyed(Component&) {}
void Scheduler::Invoke(Component&, std::string, float, const OpArg&) {}
void Scheduler::CancelInvoke(Component&, std::string_view) {}
bool Scheduler::IsInvoking(const Component&, std::string_view) const { return false; }
}  // namespace th
