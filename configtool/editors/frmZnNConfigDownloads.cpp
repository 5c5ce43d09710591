/*
 * Collects the shown channel's packages whose video is missing, either all of them from the
 * Download button or one from a click near the mark in the channel grid, and hands their stored
 * paths and share folders to the download queue under the content service's base address. While
 * the queue runs, further requests are dropped rather than queued. VideoArrived checks one package
 * folder on disk and sets HasVideo in the content list, the scratch list and each channel.
 * btnUrlClick opens the service's inquiry page for MailInstitution.
 */
#include "configtool/editors/frmZnNConfig.h"

// The channel editor's downloads of package videos from the content service,
// and its inquiry page on that service.

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <cstdlib>

#include "configtool/data/AContent.h"
#include "configtool/data/ContsList.h"
#include "configtool/data/ContsLstContainer.h"
#include "configtool/service/ContentDownload.h"
#include "configtool/service/ContentService.h"

bool TfrmZnNConfig::Downloading() const { return downloads_->Busy(); }

int TfrmZnNConfig::DownloadMarkX() const { return grdBroadList->columnWidth(1); }

void TfrmZnNConfig::btnDownloadClick() {
  if (ChannelList == nullptr) return;
  std::vector<const TAContent*> missing;
  for (int n = 0; n < ChannelList->Count(); ++n)
    if (const TAContent* c = ChannelList->GetSelected(n); c != nullptr && !c->HasVideo) missing.push_back(c);
  Download(missing);
}

void TfrmZnNConfig::BroadListMouseUp(QPoint point) {
  const int row = grdBroadList->rowAt(point.y());
  // Grid row 0 is the header, so grid row r is channel item r-1; rowAt gives -1 below the last
  // row, which the row >= 1 test turns into no content.
  const TAContent* content = ChannelList && row >= 1 ? ChannelList->GetSelected(row - 1) : nullptr;
  // With a title column 200 pixels wide, a release at x 191 to 209 hits the mark and starts that
  // single download; any other release only activates the side.
  if (content != nullptr && !content->HasVideo && std::abs(point.x() - DownloadMarkX()) <= DownloadMarkReach &&
      !Downloading())
    Download({content});
  SetActiveSide(1);
}

void TfrmZnNConfig::Download(const std::vector<const TAContent*>& contents) {
  // A request while the queue is running is dropped rather than appended to the running queue.
  if (contents.empty() || Downloading()) return;
  const QString base = service_ ? service_->BaseUrl() : QString();
  // Without a base address or a connection, nothing is queued and only the message is shown.
  if (base.isEmpty() || !KovaWeb::IsOnline()) {
    lblDownload->setText(QStringLiteral("컨텐츠 서비스에 연결할 수 없어 다운로드하지 못했습니다."));
    return;
  }
  std::vector<TContentDownloadQueue::TItem> items;
  // The video goes into the package's folder under the share, where the
  // panel and the video check look for it.
  for (const TAContent* c : contents) items.push_back({c->StoredPath(), c->Path});
  lblDownload->clear();
  // A 0..0 range shows a busy bar until the queue reports a size.
  pbDownload->setRange(0, 0);
  pbDownload->show();
  btnCancelDownload->show();
  downloads_->Add(base, items);
  UpdateDownloadButton();
}

void TfrmZnNConfig::CancelDownloads() {
  downloads_->Cancel();
  lblDownload->setText(QStringLiteral("다운로드를 취소했습니다."));
}

void TfrmZnNConfig::VideoArrived(const QString& folder) {
  // HasVideo follows the disk, so a failed download leaves it false and a finished one sets it
  // true.
  const bool has = QFileInfo(folder + QLatin1Char('/') + QString::fromLatin1(kVideoFileName)).isFile();
  // Both sides are cleaned so that a trailing slash or doubled separator in a stored path still
  // matches.
  const QString clean = QDir::cleanPath(folder);
  const auto mark = [&](TContsList& list) {
    for (auto& c : list.Items)
      if (QDir::cleanPath(c->Path) == clean) c->HasVideo = has;
  };
  mark(*contentList_);
  mark(container_->Scratch);
  for (auto& channel : container_->Channels) mark(*channel);
  grdBroadList->viewport()->update();
  UpdateDownloadButton();
}

// ---------------------------------------------------------------- inquiry

void TfrmZnNConfig::btnUrlClick() {
  const QString base = service_ ? service_->BaseUrl() : QString();
  if (base.isEmpty()) {
    lblDownload->setText(QStringLiteral("컨텐츠 서비스 주소가 설정되지 않았습니다."));
    return;
  }
  const QUrl url = KovaWeb::MailSendUrl(base, MailInstitution);
  LastOpenedUrl = url.toString();
  QDesktopServices::openUrl(url);
}
