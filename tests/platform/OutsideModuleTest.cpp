/*
 * Tests OutsideModule. It turns a base name into a lib<name>.so file name and loads it, trying the
 * executable's folder before the fallback folder it is given. An optional out-parameter reports
 * which folder the module came from. A load counts as working when ZnTestAnswer resolves in the
 * library and returns 42.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "TestHelpers.h"
#include "platform/Folders.h"
#include "platform/OutsideModule.h"

namespace {

using AnswerFn = int (*)();

// ZN_TEST_MODULE_DIR is a macro naming the folder that holds the built libZnTestModule.so.
const QString kModuleDir = QStringLiteral(ZN_TEST_MODULE_DIR);

int CallAnswer(QLibrary& library) {
  auto answer = reinterpret_cast<AnswerFn>(library.resolve("ZnTestAnswer"));
  // -1 marks a symbol that did not resolve, which keeps it apart from the expected 42.
  return answer ? answer() : -1;
}

TEST(OutsideModule, LoadsFromTheFallbackFolder) {
  EXPECT_EQ(OutsideModule::FileName("RIZURivav"), "libRIZURivav.so");
  QString from = "unset";
  auto module = OutsideModule::Load("ZnTestModule", kModuleDir, &from);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(from, kModuleDir);
  EXPECT_EQ(CallAnswer(*module), 42);
}

TEST(OutsideModule, MissingModuleIsNull) {
  QString from = "unset";
  EXPECT_EQ(OutsideModule::Load("ZnNoSuchModule", kModuleDir, &from), nullptr);
  // On failure the out-parameter is cleared to empty instead of keeping "unset".
  EXPECT_TRUE(from.isEmpty());

  // A module that only a folder of its own holds is found only through it.
  QTemporaryDir elsewhere;
  ASSERT_TRUE(QFile::copy(kModuleDir + "/libZnTestModule.so",
                          elsewhere.path() + "/libZnTestModuleElsewhere.so"));
  // With an empty fallback folder, the temporary folder is never searched, so only the second call
  // finds the copy.
  EXPECT_EQ(OutsideModule::Load("ZnTestModuleElsewhere", QString()), nullptr);
  EXPECT_NE(OutsideModule::Load("ZnTestModuleElsewhere", elsewhere.path()), nullptr);
}

TEST(OutsideModule, ExecutableFolderComesBeforeTheFallback) {
  // The same module under a name of its own, beside this test binary and in
  // a fallback folder.
  const QString built = kModuleDir + "/libZnTestModule.so";
  const QString beside = Folders::Executable() + "/libZnTestModuleBeside.so";
  QTemporaryDir fallback;
  // A copy left by an earlier run is removed first, because QFile::copy will not overwrite an
  // existing file.
  QFile::remove(beside);
  ASSERT_TRUE(QFile::copy(built, beside));
  ASSERT_TRUE(QFile::copy(built, fallback.path() + "/libZnTestModuleBeside.so"));

  QString from;
  auto module = OutsideModule::Load("ZnTestModuleBeside", fallback.path(), &from);
  // The copy beside the binary is removed before any assertion can end the test. The call to the
  // module below runs after its file is gone.
  QFile::remove(beside);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(from, Folders::Executable());
  EXPECT_EQ(CallAnswer(*module), 42);
}

TEST(OutsideModule, AFileThatIsNoLibraryIsSkipped) {
  QTemporaryDir broken;
  ASSERT_TRUE(WriteBytes(broken.path() + "/libZnBroken.so", "not an ELF file"));
  // A file with the right name that cannot be loaded as a library gives null, and the load goes on
  // without an error.
  EXPECT_EQ(OutsideModule::Load("ZnBroken", broken.path()), nullptr);
}

}  // namespace
