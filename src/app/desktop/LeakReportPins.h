#pragma once
// Leak reports name the library of each allocation only while it is loaded.
// The GL driver is unloaded when the window closes, so its own leaks would be
// reported from an unknown module that no suppression can name; sanitizer
// builds keep it loaded until exit. Other builds do nothing.
namespace th {

void PinGraphicsDriverForLeakReports();

}  // namespace th
