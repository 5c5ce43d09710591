#pragma once
// Plays Flash movies through the Flash view's own process (ZnFlashHost,
// beside the program), which draws Ruffle's page into a window of the
// panel's: the browser's memory and its failures stay out of the panel. The
// process starts when the first movie is due and is kept for the next ones,
// so only the first movie waits for the browser to start.
//
// A movie ends when its frames have played (frame count / frame rate, as
// read by Ruffle), when it cannot be loaded, or when the view's process
// ends (a new one starts for the next movie).
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QProcess;
class QWidget;

class TZnFlashView : public QObject {
  Q_OBJECT

 public:
  explicit TZnFlashView(QObject* parent = nullptr);
  ~TZnFlashView() override;

  // <program folder>/ruffle unless ZN_RUFFLE_DIR names another.
  static QString RuffleFolder();
  // <program folder>/ZnFlashHost.
  static QString HostProgram();
  // Whether movies can play here; why not in reason.
  static bool Available(QString* reason = nullptr);

  // Starts the view's process and takes its window in over host, so the
  // first movie does not wait for the browser to start.
  void Prepare(QWidget* host);
  // Shows the view over host and starts file; false (Error() says why) when
  // it cannot start.
  bool Play(QWidget* host, const QString& file);
  // Stops the movie and hides the view; with keepPicture the movie's last
  // frame stays on screen until the next movie has drawn over it (or Stop
  // without it).
  void Stop(bool keepPicture = false);
  void Resume();
  void Refresh();
  bool Loaded() const { return loaded_; }
  bool Ended() const;
  // The longest a movie plays, whatever its header claims (600 s).
  void SetMaxPlaySeconds(int seconds);
  const QString& Error() const { return error_; }
  // The view's process and the page's render process (0 when none), and a
  // script run in the page: for tests.
  qint64 HostProcessId() const;
  qint64 RenderProcessId() const { return renderPid_; }
  void RunScript(const QString& script);
  // The movie has drawn and the view is in place.
  bool Revealed() const { return revealed_; }

 signals:
  // The movie's header was read and it plays.
  void Started();
  // Its first frame is on screen.
  void Shown();
  void Failed(const QString& text);

 private:
  void EnsureProcess();
  void Embed();
  void SetHost(QWidget* host);
  void Send(const QString& line);
  void Fit();
  void Reveal();
  void HostOutput();
  void HostMessage(const QString& message);
  void HostEnded();
  void Fail(const QString& text);
  bool eventFilter(QObject* watched, QEvent* event) override;

  QProcess* process_ = nullptr;
  QByteArray pending_;       // the process's output short of a line's end
  QPointer<QWidget> frame_;   // holds the view's window in the panel
  QPointer<QWidget> parent_;  // of the frame: the host's parent
  QPointer<QWidget> host_;
  quint64 windowId_ = 0;      // the view's window, as the process said
  quint64 embeddedId_ = 0;    // the one the frame holds
  qint64 renderPid_ = 0;
  int movie_ = 0;            // the number of the movie handed over last
  bool loaded_ = false;      // a movie was handed over
  bool playing_ = false;     // its header arrived
  bool ended_ = false;
  QString file_;
  QString error_;
  qint64 durationMs_ = 0;
  qint64 maxPlayMs_ = 600000;
  mutable bool timedOut_ = false;  // the load limit's line was written
  bool revealed_ = false;    // the movie has drawn: the view is in place
  bool lingering_ = false;   // a stopped movie's last frame stays in place
  QTimer revealTimer_;
  QElapsedTimer clock_;      // from the hand-over, then from the header
};
