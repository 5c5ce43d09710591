#pragma once
// The registry key under which the tool keeps its own values: the share
// folder ("ShareDir") and the content service's and portal's addresses.
extern const char* const kKovaRegistryKey;  // "SOFTWARE\Norvel\KOVA"
