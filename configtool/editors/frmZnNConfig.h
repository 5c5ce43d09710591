#pragma once
// TfrmZnNConfig: the content channel editor, a child form of the tool's work
// area. The left side lists the content packages of the share's "KOVA"
// folder (filtered by category and title), the centre previews one (its
// picture, its description, its movie played by the panel's own file
// control), the right side composes the panel's channels: ordered lists of
// packages, saved each in one transaction. Packages whose video is missing
// are marked in the channel grid and downloaded from the content web service
// in the background, with a progress bar and Cancel.
// The form is frmZnNConfig.cpp; the preview and the downloads (with the
// inquiry page) are frmZnNConfigPreview.cpp and frmZnNConfigDownloads.cpp.
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TAContent;
class TCateManager;
class TContentDownloadQueue;
class TContentService;
class TContsList;
class TContsLstContainer;
class TDmZnToolData;
class TImageButton;
class TZnConfig;
class TZnFileControl;

extern const char* const kChannelDuplicateQuestion;  // "[title] 은(는) 이미 방송편성 된 컨텐츠입니다\r\n\r\n중복하여 추가하시겠습니까?"
extern const char* const kChannelAddedMessage;       // "채널이 추가되었습니다\r\n\r\n컨텐츠 방송편성 후 [저장]버튼을 눌러 주시기 바랍니다"
extern const char* const kChannelDeleteQuestion;     // "삭제하시겠습니까?"
extern const char* const kDownloadDoneMessage;       // "컨텐츠 다운로드가 완료됐습니다."
extern const char* const kChannelLeaveQuestion;      // asked before unsaved changes are dropped

class TfrmZnNConfig : public QWidget {
 public:
  // device: the panel's device settings (the preview's file control reads
  // them); service: the content web service (downloads, inquiry page).
  TfrmZnNConfig(TDmZnToolData& data, TZnConfig* device, TContentService* service, QWidget* parent = nullptr);
  ~TfrmZnNConfig() override;

  // Loads everything again (each time the editor is shown).
  void FormShow();
  // The content check list arrived after the editor was shown: the search
  // runs again with it unless the user searched already.
  void CheckListArrived();

  // The handlers.
  void Search();
  void btnSearchContentsClick();
  void cbTitle1Change();
  void btnAllClick();
  void grdConListClick();
  void grdBroadListClick();
  // Adds content-grid row (1-based) to the shown channel.
  void AddToChannel(int row);
  void btnBroadClick();
  void nAllAddBroadClick();
  void btnPlayClick();
  void btnStopClick();
  void PlayNeighbour(bool next);
  void ComboBox1Change();
  void btnNewBroadSetClick();
  // True when the channel was stored.
  bool btnSaveBroadSetClick();
  void btnDelBroadSetClick();
  void MoveChannelRow(bool up);
  void btnDelBroadClick();
  // Downloads the missing videos of the shown channel.
  void btnDownloadClick();
  // A mouse release on the channel grid at a point of its viewport.
  void BroadListMouseUp(QPoint point);
  void btnUrlClick();
  void CancelDownloads();
  // Asks before unsaved channel edits are dropped: true to go on.
  bool ConfirmLeave();

  void SetActiveSide(int side);
  int ActiveSide() const { return side_; }
  int ActiveGrid = 0;
  bool Modified() const { return !dirty_.empty(); }
  bool Downloading() const;

  QString ShareFolder;      // with a trailing "\"
  QString MailInstitution;  // KOVA.ini [HOSINFO] YOYANGNUM
  QString DefaultThumbnail() const;
  TContsList& ContentList() const { return *contentList_; }
  TContsList* ChannelList = nullptr;  // the shown channel (owned by Container)
  TContsLstContainer& Container() const { return *container_; }
  TZnFileControl* Preview() const { return preview_; }
  TContentDownloadQueue& Downloads() const { return *downloads_; }
  // The address the inquiry button opened last.
  QString LastOpenedUrl;
  // The horizontal viewport position of the download mark's middle in the
  // channel grid (the title column's width); clicks within 9 pixels hit it.
  int DownloadMarkX() const;
  // Half the download mark's width: the reach of a click on it.
  static constexpr int DownloadMarkReach = 9;

  // Controls.
  QLineEdit* edEPNO;
  QComboBox *cbTitle1, *CbTitle2;
  TImageButton *btnSearchContents, *btnAll;
  QTableWidget* grdConList;
  QMenu* pmConList;
  QWidget* PanCenter;
  QLabel* imgPreviewScr;
  QWidget* PanVideo;
  QLabel* ScreenImg;
  TImageButton *btnPlay, *btnStop, *btnPlayPrev, *btnPlayNext, *btnBroad, *btnUrl;
  QPlainTextEdit* ProgramMemo;
  QComboBox* ComboBox1;
  TImageButton *btnNewBroadSet, *btnSaveBroadSet, *btnDelBroadSet;
  QPushButton* BtnDownload;
  QProgressBar* pbDownload;
  QPushButton* btnCancelDownload;
  QLabel* lblDownload;  // the last download's outcome
  QTableWidget* grdBroadList;
  QMenu* pmBroadList;
  TImageButton *btnBroadUp, *btnBroadDown, *btnDelBroad;
  QLabel *lblTotRunTime, *lblRunTime;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  QTableWidget* MakeGrid(const QList<int>& widths, bool marks);
  // Thumbnail and description of the ActiveGrid grid's current row.
  void ShowThumbnailAndDescription();
  void ShowThumbnail(const QString& file);
  void ShowPicture();
  QTableWidget* ActiveTable() const;
  TContsList* ActiveList() const;
  void FillChannel();
  void UpdateDownloadButton();
  // Starts downloads of these channel contents.
  void Download(const std::vector<const TAContent*>& contents);
  // Marks every content of the package folder as having its video again.
  void VideoArrived(const QString& folder);
  void ReloadChannelNames(int select);
  QString AskChannelName();
  // The channel grid's current row (1-based; 0 is the header).
  int ChannelRow() const;

  TDmZnToolData& data_;
  TZnConfig* device_;
  TContentService* service_;
  std::unique_ptr<TContsList> contentList_;
  std::unique_ptr<TContsLstContainer> container_;
  std::unique_ptr<TCateManager> categories_;
  TZnFileControl* preview_ = nullptr;
  bool previewActive_ = false;
  TContentDownloadQueue* downloads_;
  QPixmap leftBack_, rightBack_;
  int side_ = 0;
  std::set<const TContsList*> dirty_;  // channels edited since their last save
  bool searched_ = false;  // a search ran since the editor was shown
};
