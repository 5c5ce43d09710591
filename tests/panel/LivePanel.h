#pragma once
// The real ZnPanel under a test X server, on a PostgreSQL server of the test
// suite's own (which tests stop, restart and hang) and the real znmsgd:
// the set-up shared by the tests that treat the panel as a clinic does.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <memory>

#include "OwnServer.h"
#include "TestClinic.h"
#include "TestDisplay.h"
#include "TestProgram.h"

// The demo clinic's panel (PCINFO TVPANEL) and its first room.
inline const char* const kPanelIp = "192.168.10.50";
inline const char* const kRoom = "R01";
inline const QString kResolvedError = QStringLiteral("ZnPanel: error resolved (succeeded");

class LivePanelTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new OwnServer; }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }

  void SetUp() override {
    REQUIRE_TEST_DISPLAY(display_);
    if (!db_->Available()) {
      GTEST_SKIP() << "no PostgreSQL server of our own (scripts/setup)";
    }
    if (!db_->Running()) {
      ASSERT_TRUE(db_->Start());
    }
    port_ = FreePort();
    // Short time limits, so that a hung server shows quickly.
    db_->Point(folder_, 2, 3);
    db_->Sql(QStringLiteral("UPDATE FOPTION SET SETUPVALUE = '%1' WHERE SETUPSECT = 'Live Service Port'").arg(port_));
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("MRO2000_HOME", folder_.Base());
    env_.insert("ZN_SYSTEM_DIR", folder_.System());
    env_.insert("XDG_RUNTIME_DIR", folder_.Runtime());
    env_.insert("ZN_HOST_ADDRESSES", kPanelIp);
    env_.insert("ZN_NONINTERACTIVE", "1");
    env_.insert("DISPLAY", display_.Display());
    env_.insert("QT_QPA_PLATFORM", "xcb");
    env_.insert("ZN_AUDIO_SINK", "fakesink sync=true");
    env_.insert("ZN_LOG_SUMMARY_SECONDS", "0");
  }

  void SetPanelOption(const QString& key, const QString& value) {
    db_->Sql(QStringLiteral("DELETE FROM WQOPTION WHERE SETUPUSER = 'TVPANEL' AND SETUPSECT = '%1';"
                            "INSERT INTO WQOPTION VALUES ('ZADUZU', 'TVPANEL', '%1', '%2')")
                 .arg(key, value));
  }

  std::unique_ptr<Program> StartMessageServer() {
    auto server = std::make_unique<Program>(ZN_ZNMSGD_BINARY,
                                            QStringList{"--listen", "127.0.0.1", "--port", QString::number(port_)}, env_);
    EXPECT_TRUE(server->WaitFor("listening on")) << server->Output().toStdString();
    return server;
  }

  // The panel from a folder of its own holding the program, its pictures,
  // its voice pack and a content updater, so that no box waits at its start.
  QString PanelBinary() {
    const QString bin = QFileInfo(QStringLiteral(ZN_PANEL_BINARY)).absolutePath();
    const QString own = folder_.Root() + "/bin";
    QDir().mkpath(own + "/ContentsUpdate");
    if (!QFile::exists(own + "/ZnPanel")) {
      EXPECT_TRUE(QFile::copy(ZN_PANEL_BINARY, own + "/ZnPanel"));
      for (const char* sub : {"skin", "adv", "Wave", "KOVA", "ruffle", "ZnFlashHost"}) QFile::link(bin + "/" + sub, own + "/" + sub);
      QFile updater(own + "/ContentsUpdate/ZnContentsUpdate");
      EXPECT_TRUE(updater.open(QIODevice::WriteOnly));
      updater.write("#!/bin/sh\nexit 0\n");
      updater.close();
      updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return own + "/ZnPanel";
  }

  std::unique_ptr<Program> StartPanel(Program& server) {
    auto panel = std::make_unique<Program>(PanelBinary(), QStringList{}, env_);
    EXPECT_TRUE(panel->WaitFor("ZnPanel: ready")) << panel->Output().toStdString();
    // Registered under the panel's own address (not the socket's 127.0.0.1).
    EXPECT_TRUE(server.WaitForNew(QStringLiteral("as %1").arg(kPanelIp), 30000)) << server.Output().toStdString();
    return panel;
  }

  int Zncall(const QStringList& args) {
    return RunProgram(ZN_ZNCALL_BINARY, args + QStringList{"--port", QString::number(port_)});
  }

  // A doctor calls patient; true when the panel announced it.
  bool CallIsAnnounced(Program& panel, const QString& patient, int ms = 20000) {
    const qsizetype from = panel.Output().size();
    if (Zncall({"call", "--to", kPanelIp, "--room", kRoom, "--patient", patient}) != 0) return false;
    return panel.WaitForAfter(QStringLiteral("call announced: %1 to %2").arg(patient, kRoom), from, ms);
  }

  // The lists are read again: a change notice until the lists' error box
  // reports the operation's success.
  bool ListsShownAgain(Program& panel) {
    for (int i = 0; i < 30; ++i) {
      const qsizetype from = panel.Output().size();
      if (Zncall({"changed", "--to", kPanelIp}) != 0) return false;
      panel.WaitForAfter(QStringLiteral("waiting lists reloaded"), from, 1500);
      // Reloaded, and every error box that opened (the lists', the
      // schedule's) closed by success.
      const QString out = panel.Output();
      const bool boxClosed = out.count("ZnPanel: error: ") == out.count(kResolvedError);
      if (out.indexOf(QStringLiteral("waiting lists reloaded"), from) >= 0 && boxClosed) return true;
      QThread::msleep(500);
    }
    return false;
  }

  // The error lines of the panel's output carry a text.
  static void ExpectErrorsWithText(const QString& out) {
    for (const QString& line : out.split('\n')) {
      if (line.startsWith("ZnPanel: error:")) {
        EXPECT_GT(line.trimmed().size(), QString("ZnPanel: error:").size() + 5) << line.toStdString();
      }
    }
  }

  QImage Screenshot() { return GrabScreen(ZN_ZNGRAB_BINARY, env_, folder_.Root() + "/screen.png"); }

  static inline OwnServer* db_ = nullptr;
  TestDisplay display_;
  TestProductFolder folder_;
  QProcessEnvironment env_;
  int port_ = 0;
};

