#pragma once
// Writing the display settings of one panel, and skin files. Every key of the
// display settings is written in one transaction: either all of them are
// stored or, on the first failing statement, none (the transaction is rolled
// back and one error message is shown).
#include <QString>

class TDmZnToolData;
class TWQConfig;
struct TWQSkin;

// Writes every display key of config for data's panel key. False after a
// database error (rolled back, the error shown and logged): no key changed.
// The share folder is written to the registry only after the keys were
// stored.
bool SaveWQConfig(const TWQConfig& config, TDmZnToolData& data);

// The registry value "ShareDir" of this PC; false when it cannot be written
// or the folder holds a blank (refused with its message).
bool WriteShareDirectory(const QString& folder);

// Skin files (".skn"): INI text. Reading uses skin's values as the defaults
// of missing keys; a style that reads true is added, false leaves it.
// A new file is written in code page 949.
void LoadSkinFile(const QString& fileName, TWQSkin& skin);
bool SaveSkinFile(const QString& fileName, const TWQSkin& skin);
