#pragma once
// The web view that plays Flash movies with Ruffle. One page is loaded once
// and kept; each movie is handed to it, so only the first movie waits for
// the browser process to start. The page, Ruffle and the movie's folder are
// served through the "znflash" scheme; every other request is refused.
//
// A movie ends when its frames have played (frame count / frame rate, as
// read by Ruffle), when it cannot be loaded, or when the browser's render
// process dies (the view is made anew for the next movie).
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

class QWidget;
class QWindow;
class QWebEngineView;
class QWebEngineProfile;
class QWebEnginePage;
class TZnFlashSite;

class TZnFlashView : public QObject {
  Q_OBJECT

 public:
  explicit TZnFlashView(QObject* parent = nullptr);
  ~TZnFlashView() override;

  // Before the application object exists (a rule of the web engine).
  static void RegisterScheme();
  // <program folder>/ruffle unless ZN_RUFFLE_DIR names another.
  static QString RuffleFolder();
  // Whether movies can play here; why not in reason.
  static bool Available(QString* reason = nullptr);

  // Shows the view over host and starts file; false (Error() says why) when
  // it cannot start.
  bool Play(QWidget* host, const QString& file);
  void Stop();
  void Resume();
  void Refresh();
  bool Loaded() const { return loaded_; }
  bool Ended() const;
  // The longest a movie plays, whatever its header claims (600 s).
  void SetMaxPlaySeconds(int seconds);
  const QString& Error() const { return error_; }
  // The render process and the page, for tests (0 and null when none).
  qint64 RenderProcessId() const;
  QWebEnginePage* Page() const;
  // The widget the movie is drawn in (null when none).
  QWidget* Surface() const;

 signals:
  // The movie's header was read and it plays.
  void Started();
  void Failed(const QString& text);

 private:
  class TPage;
  void EnsureView(QWidget* parent);
  void Fit();
  void Reveal();
  void DropView();
  void Embed();
  void Start();
  void PageMessage(const QString& message);
  void Fail(const QString& text);
  void ProcessGone(int status, int exitCode);
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::unique_ptr<TZnFlashSite> site_;
  QWebEngineProfile* profile_ = nullptr;
  QPointer<QWebEngineView> view_;
  QPointer<QWidget> frame_;  // holds the view's window in the panel
  QPointer<QWidget> parent_;  // of the frame
  QPointer<QWindow> embedded_;  // the view's window the frame holds
  QPointer<QWidget> host_;
  bool pageReady_ = false;
  int moviesOnPage_ = 0;     // since the page was last loaded
  bool loaded_ = false;      // a movie was handed to the page
  bool playing_ = false;     // its header arrived
  bool ended_ = false;
  QString file_;
  QString error_;
  qint64 durationMs_ = 0;
  qint64 maxPlayMs_ = 600000;
  mutable bool timedOut_ = false;  // the load limit's line was written
  bool revealed_ = false;    // the movie has drawn: the view is in place
  QTimer revealTimer_;
  QElapsedTimer clock_;      // from the hand-over, then from the header
};
