// The faults of a chaos run: what each kind does to the clinic's programs,
// the database, the share, the settings and the panel's input, and the
// clinic's traffic while a fault holds.
#include <QDir>
#include <QThread>
#include <csignal>
#include <iterator>

#include "ChaosBench.h"
#include "XInput.h"

namespace chaos {

const char* FaultName(EFault f) {
  if (f == EFault::Count) return "start";
  static const char* const names[] = {"notice burst",   "notice bytewise", "db stop",    "db freeze",
                                      "db terminate",   "znmsgd kill",     "kovaweb kill", "share away",
                                      "settings",       "keys and mouse",  "panel restart"};
  return names[static_cast<int>(f)];
}

// A fault's hold with the clinic going on: change notices, the tool's
// notices, disease requests and calls at random moments. Calls sent here
// are counted apart: while znmsgd is away they cannot arrive.
void TChaos::Busy(int ms) {
  QElapsedTimer t;
  t.start();
  const auto draw = [this](int low, int high) { return std::uniform_int_distribution<int>(low, high)(busyRandom_); };
  while (t.elapsed() < ms && !g_stop) {
    Sleep(std::min<int>(draw(500, 3000), static_cast<int>(std::max<qint64>(0, ms - t.elapsed()))));
    if (t.elapsed() >= ms) break;
    switch (draw(0, 4)) {
      case 0: Notice("changed", {}); break;
      case 1: Notice("notify", "SCREEN REFRESH"); break;
      case 2: Notice("notify", "SCHEDULE REFRESH"); break;
      case 3: Notice("disease", QStringLiteral("0 %1").arg(draw(1, 9))); break;
      default:
        faultCalls_ << PatientName(calls_);
        Zncall({"call", "--to", kPanelIp, "--room", kRoom, "--patient", PatientName(calls_++)});
        break;
    }
  }
}

void TChaos::Inject(EFault kind) {
  stage_ = QLatin1String(FaultName(kind));
  switch (kind) {
    case EFault::NoticeBurst:
    case EFault::NoticeBytewise: {
      relay_.Bytewise = kind == EFault::NoticeBytewise;
      const int n = Uniform(3, kind == EFault::NoticeBytewise ? 6 : 20);
      for (int i = 0; i < n; ++i) {
        switch (Uniform(0, 4)) {
          case 0: Notice("changed", {}); break;
          case 1: Notice("notify", "SCREEN REFRESH"); break;
          case 2: Notice("notify", "SCHEDULE REFRESH"); break;
          case 3: Notice("disease", QStringLiteral("0 %1").arg(Uniform(1, 9))); break;
          default: Zncall({"call", "--to", kPanelIp, "--room", kRoom, "--patient", PatientName(calls_++)}); break;
        }
        Sleep(Uniform(0, 300));
      }
      Sleep(Uniform(500, 3000));
      relay_.Bytewise = false;
      break;
    }
    case EFault::DbStop:
      db_->Stop();
      Busy(Uniform(2000, 15000));
      db_->Start();
      break;
    case EFault::DbFreeze:
      db_->Freeze();
      Busy(Uniform(2000, 15000));
      db_->Thaw();
      break;
    case EFault::DbTerminate:
      // Backends ended while the panel reads its lists after a notice.
      for (int i = Uniform(1, 3); i > 0; --i) {
        Notice("changed", {});
        QThread::msleep(static_cast<unsigned long>(Uniform(0, 60)));
        Sql("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
            "AND datname = current_database()");
        Sleep(Uniform(200, 2000));
      }
      break;
    case EFault::MsgServerKill:
      msgd_->Signal(Uniform(0, 1) ? SIGKILL : SIGTERM);
      msgd_->WaitEnd(5000);
      msgd_->Kill();
      Sleep(Uniform(1000, 10000));
      if (!StartMessageServer()) Fail(QStringLiteral("znmsgd did not start again"));
      break;
    case EFault::KovawebKill:
      web_->Signal(SIGKILL);
      web_->WaitEnd(5000);
      Sleep(Uniform(1000, 5000));
      StartKovaweb();
      break;
    case EFault::ShareAway: {
      const QString away = share_ + QStringLiteral(".away");
      QDir().rename(share_, away);
      Busy(Uniform(3000, 15000));
      QDir().rename(away, share_);
      break;
    }
    case EFault::Settings: {
      // Rows as the tool's editors write them, then the tool's notice.
      bool schedule = false;
      for (int i = Uniform(1, 3); i > 0; --i) {
        switch (Uniform(0, 6)) {
          case 0:
            leftList_ = !leftList_;
            SetOption("W LEFTLIST", leftList_ ? "1" : "0");
            break;
          case 1:
            SetOption("W COL", QString::number(Uniform(1, 3)));
            SetOption("W ROW", QString::number(Uniform(1, 3)));
            break;
          case 2:
            SetOption(Uniform(0, 1) ? "PATILF Size" : "JINF Size", QString::number(Uniform(8, 30)));
            SetOption("PATILF Bold", Uniform(0, 1) ? "1" : "0");
            break;
          case 3: {
            // One to four rooms; the first is always R01.
            const int rooms = Uniform(1, 4);
            Sql("DELETE FROM WQOPTION WHERE SETUPUSER = 'TVPANEL' AND SETUPSECT LIKE 'TVVIEW PCLIST%'");
            for (int r = 0; r < rooms; ++r)
              Sql(QStringLiteral("INSERT INTO WQOPTION VALUES ('ZADUZU', 'TVPANEL', 'TVVIEW PCLIST%1', 'R0%2')")
                      .arg(r)
                      .arg(r + 1));
            break;
          }
          case 4: {
            Sql("DELETE FROM WQOPTION WHERE SETUPUSER = 'TVPANEL' AND SETUPSECT LIKE 'FILELIST FILE%'");
            const QStringList files{share_ + "/clips/still.png", share_ + "/clips/moving.mp4"};
            for (int f = Uniform(1, 2) - 1; f >= 0; --f) SetOption(QStringLiteral("FILELIST FILE%1").arg(f), files[f]);
            break;
          }
          default:
            // The schedule's slots get new lengths (4 to 8 s) and order.
            Sql(QStringLiteral("UPDATE WQSCHSUB SET WQSSSEC = %1 WHERE PCKEY = 'TVPANEL' AND WQSMID = 1")
                    .arg(Uniform(4, 8)));
            schedule = true;
            break;
        }
      }
      Notice("notify", schedule ? "SCHEDULE REFRESH" : "SCREEN REFRESH");
      Sleep(Uniform(500, 3000));
      break;
    }
    case EFault::Input: {
      XInput input(display_.Display());
      if (!input.Available()) break;
      // Keys of the media controller (Tab changes the mode), arrows, the
      // menu's refresh keys, and the pointer over the media area.
      static const unsigned long keys[] = {0xFF09, 0xFF52, 0xFF54, 0xFF51, 0xFF53, 0xFFC2, 0xFFC3, 0x66, 0x62, 0x20};
      bool tab = false;
      for (int i = Uniform(3, 12); i > 0; --i) {
        if (Uniform(0, 1)) {
          const unsigned long key = keys[Uniform(0, std::size(keys) - 1)];
          tab = tab || key == 0xFF09;
          input.Key(key);
        } else {
          const QRect media = MediaArea();
          input.MoveTo(Uniform(media.left(), media.right()), Uniform(media.top(), kScreenH - 250));
        }
        Sleep(Uniform(50, 800));
      }
      input.MoveTo(kScreenW / 2, 5);
      // The schedule is the clinic's programme again, as after the tool's
      // save: a mode chosen by hand otherwise stays.
      if (tab) Notice("notify", "SCHEDULE REFRESH");
      Sleep(1000);
      break;
    }
    case EFault::PanelRestart: {
      if (!panel_) break;
      // One time in three the signal comes while the database hangs.
      const bool hung = Uniform(0, 2) == 0;
      if (hung) db_->Freeze();
      panel_->Signal(SIGTERM);
      if (!panel_->WaitEnd(15000)) {
        ++hangs_;
        Fail(QStringLiteral("the panel did not end within 15 s of SIGTERM"));
        panel_->Signal(SIGABRT);
        panel_->WaitEnd(30000);
      }
      PanelEnded("terminated");
      panel_.reset();
      if (hung) db_->Thaw();
      Sleep(Uniform(1000, 5000));
      StartPanel();
      break;
    }
    case EFault::Count: break;
  }
}

}  // namespace chaos
