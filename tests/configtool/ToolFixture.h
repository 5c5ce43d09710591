#pragma once
// A clinic of its own on the test server, reached the way the tool connects
// (Qt's native PostgreSQL client), with one tool data module on it.
#include <gtest/gtest.h>

#include <memory>

#include "TestClinic.h"
#include "configtool/data/ZnToolData.h"
#include "platform/MessageBox.h"

class ToolFixture : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
    UseToolConnection(QStringLiteral("KOVAConfigTest"));
    data_ = std::make_unique<TDmZnToolData>();
    data_->SetPanelKey(QStringLiteral("PANEL1"));
    ClearShownMessages();
  }
  void TearDown() override {
    data_.reset();
    UseToolConnection(QString());
    clinic_.reset();
    qunsetenv("ZN_HOST_ADDRESSES");
  }
  QString Sql(const QString& sql) const { return clinic_->Sql(sql); }
  TDmZnToolData& Data() { return *data_; }

  TestProductFolder folder_;
  std::unique_ptr<TestClinicSchema> clinic_;
  std::unique_ptr<TDmZnToolData> data_;
};
