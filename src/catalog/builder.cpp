// The build and redraw loops of the catalog.
#include "catalog/builder.h"

#include <QScrollBar>
#include <algorithm>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "app/tovra1.h"
#include "browser/file_list.h"
#include "catalog/catlog1.h"
#include "catalog/geometry.h"
#include "forms/catlog.h"
#include "catalog/read_ahead.h"
#include "catalog/thumbnail_loader.h"
#include "formats/picture_loading.h"
#include "platform/heap_pages.h"
#include "ui/components.h"
#include "ui/dialogs.h"

std::function<void(const std::string& path)> PictureLoadHook;

namespace {

const char kCaption[] = "一覧表示";

int EntryCount() { return std::clamp(ImageFileCount, 0, kCatalogCapacity); }

void ShowProgress(Tcatlog_f& f, int k) {
  f.SetCaption(std::string(kCaption) + "    " + std::to_string(k + 1) + " / " +
               std::to_string(ImageFileCount));
}

void FinishLoop(Tcatlog_f& f) {
  CatalogBusy = 0;
  f.SetStatusText("");
  f.SetCaption(kCaption);
}

}  // namespace

bool IsBuiltEntry(int k) { return k >= 0 && k < BuiltCount && k < EntryCount(); }

namespace {

void SetCatalogMenus(bool enabled, const char* exitCaption) {
  Tcatlog_f& f = *catlog_f;
  f.ChangeMenuBar([&] {
    for (QAction* a : {f.Save1, f.N1, f.N2, f.N3, f.N4, f.N5, f.GoTo1, f.Delete1}) a->setEnabled(enabled);
    f.Exit1->setText(ui::Q(exitCaption));
  });
}

}  // namespace

void DisableCatalogMenus() { SetCatalogMenus(false, "中断"); }

void EnableCatalogMenus() { SetCatalogMenus(true, "終了"); }

int CheckCancel() {
  if (CancelRequest == 0) return 1;
  if (CancelRequest == 255) ui::MessageBox("Esc Key によりキャンセルされました", "報告", ui::MB_OK);
  if (CancelRequest == 200) ui::MessageBox("中断します", "報告", ui::MB_OK);
  CancelRequest = 0;
  return -1;
}

int PrepareCanvas() {
  Tcatlog_f& f = *catlog_f;
  CatalogBusy = 255;
  BuiltCount = 0;
  const int count = EntryCount();
  f.ImList.SetAllocBy(count);
  if (count <= 0) return -1;
  f.ScrollBox1->verticalScrollBar()->setValue(0);
  LastHintIndex = -1;
  SelectedCount = 0;
  std::fill(SelectionTable.begin(), SelectionTable.begin() + count, SelectionMark{});

  const catalog::CanvasLayout layout = catalog::ComputeCanvasLayout(
      count, f.StatusBar1->height(), f.CurrentSystemMetrics(), CellPitch, ColumnCount);
  f.ApplyCanvasLayout(layout);
  f.Image1->move(0, 0);
  // Give the old canvas back before asking for the new one.
  graphics::Bitmap().Swap(f.Canvas);
  try {
    // Written once, by the white fill below.
    f.Canvas.Allocate(layout.canvasWidth, layout.canvasHeight);
  } catch (const std::exception&) {
    graphics::Bitmap().Swap(f.Canvas);
    f.ShowCanvas();
    ui::MessageBox("一覧表示の画像を作れません（メモリ不足）", "警告", ui::MB_OK);
    return -1;
  }
  f.Canvas.FillRect(graphics::Rect{0, 0, layout.canvasWidth, layout.canvasHeight}, 0xFFFFFF);
  f.ShowCanvas();
  return 1;
}

namespace {

// The read-ahead of the build in progress; window thread only.
catalog::ReadAhead* g_readAhead = nullptr;

std::vector<catalog::ThumbnailJob> BuildJobs(int count, float box, int cellSize) {
  std::vector<catalog::ThumbnailJob> jobs(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    catalog::ThumbnailJob& j = jobs[static_cast<size_t>(k)];
    j.path = MakeFullPath(ImageFileList[static_cast<size_t>(k)].FileName);
    j.slot = FormatSlotOf(j.path);
    if (j.slot >= 2) {
      j.pluginFile = FormatTable[static_cast<size_t>(j.slot)].PluginFile;
      j.plugin = PluginLibraryPath(j.pluginFile);
    }
    j.box = box;
    j.cellSize = cellSize;
  }
  return jobs;
}

struct EarlyReadAhead {
  std::vector<catalog::ThumbnailJob> jobs;
  std::unique_ptr<catalog::ReadAhead> ahead;
};
// Begun as the catalog window shows, for the build its activation runs.
EarlyReadAhead g_early;

std::unique_ptr<catalog::ReadAhead> StartReadAhead(const std::vector<catalog::ThumbnailJob>& jobs,
                                                   std::function<void()> prelude = {}) {
  return std::make_unique<catalog::ReadAhead>(
      jobs, catalog::ReadAhead::DefaultWorkers(), catalog::ReadAhead::DefaultAhead(),
      ThumbnailLoaderSeam ? ThumbnailLoaderSeam : catalog::MakeThumbnail, std::move(prelude));
}

// The window thread's large blocks of a first showing: the window's image
// and the canvas (a canvas too large for the heap gets memory of its own).
size_t FirstShowingBytes(const catalog::Geometry& g) {
  Tcatlog_f& f = *catlog_f;
  const catalog::CanvasLayout layout = catalog::ComputeCanvasLayout(
      EntryCount(), f.StatusBar1->height(), f.CurrentSystemMetrics(), g.cellPitch, g.columnCount);
  const double ratio = std::max(1.0, f.devicePixelRatioF());
  const double window = static_cast<double>(layout.canvasWidth) * layout.windowHeight * ratio * ratio * 4;
  const double canvas = static_cast<double>(layout.canvasWidth) * layout.canvasHeight * 4;
  const double limit = static_cast<double>(platform::kHeapBlockLimit);
  return static_cast<size_t>(std::min(limit, window + (canvas < limit ? canvas : 0.0)));
}

bool SameJobs(const std::vector<catalog::ThumbnailJob>& a, const std::vector<catalog::ThumbnailJob>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (a[k].path != b[k].path || a[k].slot != b[k].slot || a[k].plugin != b[k].plugin ||
        a[k].box != b[k].box || a[k].cellSize != b[k].cellSize) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::function<catalog::ThumbnailResult(const catalog::ThumbnailJob&)> ThumbnailLoaderSeam;

void StopCatalogReadAhead() {
  if (g_readAhead) g_readAhead->Stop();
  DiscardEarlyReadAhead();
}

void BeginEarlyReadAhead(const catalog::Geometry& g) {
  DiscardEarlyReadAhead();
  if (EntryCount() <= 0) return;
  g_early.jobs = BuildJobs(EntryCount(), g.thumbBox, g.cellSize);
  // The window thread is about to show the window and fill the canvas:
  // their pages are faulted in by a worker meanwhile.
  const platform::HeapPagesAhead room(FirstShowingBytes(g));
  g_early.ahead = StartReadAhead(g_early.jobs, [room] { room.Populate(); });
}

void DiscardEarlyReadAhead() {
  g_early.ahead.reset();  // stops and joins its workers
  g_early.jobs.clear();
}

namespace {

// Takes the cells in file order and draws them, letting messages run after
// each; stops at a cancel, a load failure or when the window is closed.
void DrawCells(Tcatlog_f& f, const std::vector<catalog::ThumbnailJob>& jobs,
               catalog::ReadAhead& ahead) {
  int column = 0;
  for (int k = 0; k < static_cast<int>(jobs.size()); ++k) {
    const catalog::ThumbnailJob& job = jobs[static_cast<size_t>(k)];
    if (PictureLoadHook) PictureLoadHook(job.path);
    catalog::ThumbnailResult r = ahead.Take(k);
    if (job.slot >= 2) {
      CurrentPluginPath = job.pluginFile;
      const std::string message = PluginStatusMessage(r.pluginStatus);
      if (!message.empty()) ui::ShowMessage(message);
    }
    if (r.failed) {
      ahead.Stop();
      ui::MessageBox(job.path + " が異常です，表示を中止します", "", ui::MB_OK);
      return;
    }
    ScaleBox = ThumbBox;
    CatalogEntry& e = CatalogTable[static_cast<size_t>(k)];
    e.Width = r.fullWidth;
    e.Height = r.fullHeight;
    e.Path = job.path;
    e.ImageIndex = k;
    e.Size = r.size;
    const int x = column * CellPitch;
    const int y = (k / ColumnCount) * CellPitch;
    if (++column > ColumnCount - 1) column = 0;
    f.Canvas.Draw(x, y, r.cell);
    f.ImList.Add(std::move(r.cell));
    BuiltCount = k + 1;

    f.ShowCanvas(graphics::Rect{x, y, x + CellSize, y + CellSize});
    ui::ProcessMessages();
    if (f.ClosedDuringBuild) return;
    if (CheckCancel() == -1) return;
    ShowProgress(f, k);
  }
}

}  // namespace

void BuildCatalog() {
  Tcatlog_f& f = *catlog_f;
  f.ImList.SetSize(CellSize, CellSize);
  f.ImList.Clear();
  DisableCatalogMenus();
  CancelRequest = 0;
  f.ClosedDuringBuild = false;
  {
    const std::vector<catalog::ThumbnailJob> jobs = BuildJobs(EntryCount(), ThumbBox, CellSize);
    // Worker threads load and scale the next files while this thread sizes
    // the canvas and draws; everything the window and the tables see stays
    // on this thread. They may have begun as the window showed.
    std::unique_ptr<catalog::ReadAhead> ahead =
        SameJobs(jobs, g_early.jobs) ? std::move(g_early.ahead) : nullptr;
    DiscardEarlyReadAhead();
    if (!ahead) ahead = StartReadAhead(jobs);
    g_readAhead = ahead.get();
    if (PrepareCanvas() != -1) DrawCells(f, jobs, *ahead);
    g_readAhead = nullptr;
  }  // the workers are stopped and joined here
  EnableCatalogMenus();
  FinishLoop(f);
}

void RedrawCatalog() {
  Tcatlog_f& f = *catlog_f;
  graphics::Bitmap scratch;
  CancelRequest = 0;
  f.ClosedDuringBuild = false;
  if (PrepareCanvas() != -1) {
    int column = 0;
    bool contiguous = true;
    for (int k = 0; k < EntryCount(); ++k) {
      const int index = CatalogTable[static_cast<size_t>(k)].ImageIndex;
      const int x = column * CellPitch;
      const int y = (k / ColumnCount) * CellPitch;
      if (++column > ColumnCount - 1) column = 0;
      // An entry without a cached cell (never built) stays white and empty.
      if (index >= 0 && index < f.ImList.Count()) {
        scratch = f.ImList.At(index);
        f.Canvas.Draw(x, y, scratch);
        if (contiguous) BuiltCount = k + 1;
      } else {
        contiguous = false;
      }
      f.ShowCanvas(graphics::Rect{x, y, x + CellSize, y + CellSize});
      ui::ProcessMessages();
      if (f.ClosedDuringBuild) break;
      if (CheckCancel() == -1) break;
      ShowProgress(f, k);
    }
  }
  FinishLoop(f);
}
