#pragma once
// Whether the test program runs on an X server of its own.
bool ReceiverDisplayAvailable();
