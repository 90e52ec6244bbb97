#pragma once
// A profile held in memory, for driving the dialog without the host program.

#include "platform/testing/counting_profile.h"

using FakeProfile = wedm::CountingProfile;
