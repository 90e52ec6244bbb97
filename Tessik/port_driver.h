#pragma once
// Port driver control. On this system no kernel driver is needed: the service actions
// succeed at once, and port access is granted by the link program's port backend, for the
// bases the system lists as parallel ports.

enum PortDriverAction : int {
    kStartPortDriver = 1,
    kDeletePortDriver = 2,
    kInstallPortDriver = 3,
};

// Action 1, 2 or 3: the service operations (nonzero / 1 "already running" for 3). Any other
// value is a parallel port's base address: 3 when the system lists a parallel port at that
// base and its device can be opened for reading and writing, else 0.
extern "C" __attribute__((visibility("default"))) int Tessik(int action);
