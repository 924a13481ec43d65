// Drawing plot contents: a range of one item table into a context, and the four
// routines that decide which ranges are drawn and when.
//
// The mode of a range comes from the kind of its first entry: a polyline (kind 1), a set
// of one-colour segments (kinds 2 and 3), or shapes each drawn by itself (every other
// kind). Polylines and segment sets become one path stroked once. Runs of dots of one
// colour and size go to the context as one batch, which keeps a raster of 200000 dots fast.
#include "shell/plot/drawing.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "alerts/alerts.h"
#include "shell/base/front_end.h"
#include "shell/plot/frame.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/run/session.h"
#include "toolbox/clock.h"
#include "toolbox/draw.h"

namespace shell {

using toolbox::ContextRef;

namespace {

// The state every drawing leaves behind: width 1, opaque black.
void ResetState(ContextRef ctx) {
    toolbox::CGContextSetLineWidth(ctx, 1);
    toolbox::CGContextSetRGBStrokeColor(ctx, 0, 0, 0, 1);
    toolbox::CGContextSetRGBFillColor(ctx, 0, 0, 0, 1);
}

// A rectangle with positive width and height, as the context expects.
toolbox::CGRect Rect(double x, double y, double w, double h) {
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
            static_cast<float>(h)};
}

// Collects consecutive dots of one colour and size and fills them in one call.
class DotBatch {
  public:
    explicit DotBatch(ContextRef ctx) : ctx_(ctx) {}
    ~DotBatch() { Flush(); }

    void Add(float x, float y, double d, const ColorRecord& c, double alpha) {
        if (n_ == 0 || d != size_ || c.red != red_ || c.green != green_ || c.blue != blue_) {
            Flush();
            size_ = d;
            red_ = c.red;
            green_ = c.green;
            blue_ = c.blue;
            alpha_ = alpha;
        }
        xy_[2 * n_] = x;
        xy_[2 * n_ + 1] = y;
        if (++n_ == kCapacity) Flush();
    }
    void Flush() {
        if (n_ == 0) return;
        toolbox::CGContextFillDiscs(ctx_, xy_, n_, size_, red_, green_, blue_, alpha_);
        n_ = 0;
    }

  private:
    static constexpr int kCapacity = 1024;
    ContextRef ctx_;
    int n_ = 0;
    double size_ = 0, red_ = 0, green_ = 0, blue_ = 0, alpha_ = 1;
    float xy_[2 * kCapacity];
};

}  // namespace

namespace {

// What drawing entries first .. end - 1 of a table draws, and what it leaves in
// tableDrawn: the bookkeeping half of DrawFromTable, done by the thread that owns the tables.
struct RangePlan {
    bool draws = false;
    int first = 0, end = 0;  // end within the capacity
    int32_t drawn = 0;
};

RangePlan PlanRange(const PlotRecord& pd, int table, int first, int end) {
    const int32_t capacity = pd.tableCapacity[table];
    if (end > capacity) end = capacity;  // entries beyond the capacity were never stored
    const int16_t* kind = pd.tableKind[table];
    if (first < 0 || first >= capacity || !kind)  // no entry to take the mode from
        return {false, first, end, end > 0 ? end : 0};
    if (kind[first] == kLineItem) {
        if (end <= 1) return {false, first, end, 0};
        return {true, first, end, end - 1};  // the next range starts at this last vertex
    }
    return {true, first, end, end};
}

// The columns of a range's entries (a table's, or a copy of some of them).
struct Entries {
    const double* X;
    const double* Y;
    const int16_t* kind;
    const double* size;
    const ColorRecord* colour;
};

Entries TableEntries(const PlotRecord& pd, int table) {
    return {pd.tableX[table], pd.tableY[table], pd.tableKind[table], pd.tableItemSize[table],
            pd.tableColor[table]};
}

void PaintRange(const PlotRecord& pd, const Entries& e, int first, int end, ContextRef ctx);

// Every range is drawn clipped to the plot area (with a pixel's room for a line on its
// edge), so that items beyond the limits, after a zoom or a shorter duration, never cover
// the axes' numbers and labels: on the screen, in pictures and in print alike.
void PaintClipped(const PlotRecord& pd, const Entries& e, const RangePlan& r, ContextRef ctx) {
    const float W = pd.plotRect.right, H = pd.plotRect.bottom;
    const float room = static_cast<float>(pd.lineScale);
    const float left = pd.marginLeft - room, bottom = pd.marginBottom - room;
    const toolbox::CGRect area = {left, bottom, W - pd.marginRight + room - left,
                                  H - pd.marginTop + room - bottom};
    toolbox::CGContextSaveGState(ctx);
    toolbox::CGContextClipToRect(ctx, area);
    // A paper figure's outlines are as much wider as its items.
    if (pd.lineScale != 1) toolbox::CGContextSetLineWidth(ctx, pd.lineScale);
    if (r.draws) PaintRange(pd, e, r.first, r.end, ctx);
    toolbox::CGContextRestoreGState(ctx);
}

}  // namespace

void DrawFromTable(int plot, int table, int first, int end, ContextRef ctx) {
    PlotRecord& pd = AppPlotRecords().pData[plot];
    const RangePlan r = PlanRange(pd, table, first, end);
    pd.tableDrawn[table] = r.drawn;
    PaintClipped(pd, TableEntries(pd, table), r, ctx);
}

namespace {

void PaintRange(const PlotRecord& pd, const Entries& e, int first, int end, ContextRef ctx) {
    const double* X = e.X;
    const double* Y = e.Y;
    const int16_t* kind = e.kind;
    const double* sizes = e.size;
    // Sizes are in pixels of the screen; a paper figure scales them with its text.
    const double sizeScale = pd.lineScale;
    auto size = [&](int i) { return sizes[i] * sizeScale; };
    const ColorRecord* colour = e.colour;

    const double ox = pd.originCGX, oy = pd.originCGY, x0 = pd.xOrigin, y0 = pd.yOrigin;
    const double xs = pd.xScale, ys = pd.yScale;
    auto PX = [&](int i) { return static_cast<float>(ox + (X[i] - x0) * xs); };
    auto PY = [&](int i) { return static_cast<float>(oy - (Y[i] - y0) * ys); };
    const ColorRecord& c0 = colour[first];

    if (kind[first] == kLineItem) {
        toolbox::CGContextMoveToPoint(ctx, PX(first), PY(first));
        for (int i = first + 1; i < end; ++i) toolbox::CGContextAddLineToPoint(ctx, PX(i), PY(i));
        toolbox::CGContextSetRGBStrokeColor(ctx, c0.red, c0.green, c0.blue, c0.alpha);
        toolbox::CGContextSetLineWidth(ctx, size(first));
        toolbox::CGContextStrokePath(ctx);
        ResetState(ctx);
        return;
    }

    if (kind[first] == kSegStartItem || kind[first] == kSegEndItem) {
        for (int i = first; i < end; ++i) {
            if (kind[i] == kSegStartItem)
                toolbox::CGContextMoveToPoint(ctx, PX(i), PY(i));
            else
                toolbox::CGContextAddLineToPoint(ctx, PX(i), PY(i));
        }
        toolbox::CGContextSetRGBStrokeColor(ctx, c0.red, c0.green, c0.blue, c0.alpha);
        toolbox::CGContextSetLineWidth(ctx, size(first));
        toolbox::CGContextStrokePath(ctx);
        ResetState(ctx);
        return;
    }

    // Shapes: each in its own colour, with the alpha of the range's first entry.
    const double alpha = c0.alpha;
    DotBatch dots(ctx);
    auto Fill = [&](const ColorRecord& c) {
        toolbox::CGContextSetRGBFillColor(ctx, c.red, c.green, c.blue, alpha);
    };
    for (int i = first; i < end; ++i) {
        const float x = PX(i), y = PY(i);
        const double s = size(i);
        const int k = kind[i];
        if (k == kDotItem) {
            dots.Add(x, y, s, colour[i], alpha);
            continue;
        }
        dots.Flush();
        switch (k) {
        case kBoxItem:
            Fill(colour[i]);
            toolbox::CGContextFillRect(ctx, Rect(x - s / 2, y - s / 2, s, s));
            break;
        case kFramedBoxItem: {
            const toolbox::CGRect r = Rect(x - s / 2, y - s / 2, s, s);
            Fill(colour[i]);
            toolbox::CGContextFillRect(ctx, r);
            toolbox::CGContextStrokeRect(ctx, r);
            break;
        }
        case kFramedDotItem:
            toolbox::CGContextMoveToPoint(ctx, x + s / 2, y);
            toolbox::CGContextAddArc(ctx, x, y, s / 2, 0, toolbox::kTwoPi, 1);
            Fill(colour[i]);
            toolbox::CGContextEOFillPath(ctx);
            toolbox::CGContextMoveToPoint(ctx, x + s / 2, y);
            toolbox::CGContextAddArc(ctx, x, y, s / 2, 0, toolbox::kTwoPi, 1);
            toolbox::CGContextStrokePath(ctx);
            break;
        case kRectItem:
        case kFramedRectItem: {
            // The size lives in the next entry; an item cut off by the end of the range
            // (or of the table) is not drawn.
            if (i + 1 >= end) break;
            const toolbox::CGRect r = Rect(x, y, xs * X[i + 1], -(ys * Y[i + 1]));
            Fill(colour[i + 1]);
            toolbox::CGContextFillRect(ctx, r);
            if (k == kFramedRectItem) toolbox::CGContextStrokeRect(ctx, r);
            ++i;
            break;
        }
        case kMultiSegStartItem: toolbox::CGContextMoveToPoint(ctx, x, y); break;
        case kMultiSegEndItem:
            toolbox::CGContextAddLineToPoint(ctx, x, y);
            toolbox::CGContextSetRGBStrokeColor(ctx, colour[i].red, colour[i].green, colour[i].blue,
                                                alpha);
            toolbox::CGContextSetLineWidth(ctx, s);
            toolbox::CGContextStrokePath(ctx);
            break;
        case kCircItem: {
            if (i + 1 >= end) break;
            const ColorRecord& c = colour[i + 1];
            toolbox::CGContextAddArc(ctx, x, y, std::fabs(xs * X[i + 1]), 0, toolbox::kTwoPi, 1);
            toolbox::CGContextSetRGBStrokeColor(ctx, c.red, c.green, c.blue, alpha);
            toolbox::CGContextSetLineWidth(ctx, size(i + 1));
            toolbox::CGContextStrokePath(ctx);
            ++i;
            break;
        }
        default:  // 0 (never written), 1 to 3 inside a shape range, unknown codes
            break;
        }
    }
    dots.Flush();
    ResetState(ctx);
}

}  // namespace

namespace {

int HeldEnd(const PlotRecord& pd, int t) {
    return pd.tableTotal[t] < pd.tableCapacity[t] ? pd.tableTotal[t] : pd.tableCapacity[t];
}

}  // namespace

// [SECTION] the render thread
//
// While drawing aside is on, DrawWindow and DrawWindowNow do their bookkeeping (what is
// drawn, tableDrawn, tableCount, the frame flag, the draw time) at once, copy the entries
// they draw into a job and hand it to the render thread, which draws the jobs in the order
// handed over with the same calls into the same port: the same pixels, while the caller
// (the run's main thread) goes on with the next steps. The copy is what makes it safe:
// the model overwrites the tables it has handed over from the next step on.

namespace {

class Renderer {
  public:
    struct Table {
        RangePlan range;  // indices into the copies below (first 0)
        std::vector<double> x, y, size;
        std::vector<int16_t> kind;
        std::vector<ColorRecord> colour;
    };
    struct Job {
        int plot = -1;  // the plot it was last filled for
        ContextRef ctx = nullptr;
        bool frame = false;   // the frame first
        PlotRecord geometry;  // the plot's definition and layout (no tables)
        std::vector<Table> tables;
        int tableCount = 0;  // tables in use
    };

    ~Renderer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    // A job to fill for plot: one that was filled for the same plot when there is one, so
    // that its vectors already have the capacity the plot's copies take (steady runs
    // allocate nothing here).
    Job* Take(int plot) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (spare_.empty()) {
            jobs_.push_back(std::make_unique<Job>());
            jobs_.back()->plot = plot;
            return jobs_.back().get();
        }
        auto it = std::find_if(spare_.rbegin(), spare_.rend(),
                               [plot](const Job* j) { return j->plot == plot; });
        if (it == spare_.rend()) it = spare_.rbegin();
        Job* job = *it;
        spare_.erase(std::next(it).base());
        job->plot = plot;
        return job;
    }

    // Queues the job; waits first while the queue is full, so that a render thread slower
    // than the run (a loaded machine) keeps the pictures at most a trial's drawing behind
    // and the copies in a bounded memory.
    void Hand(Job* job) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
            room_.wait(lock, [this] { return queue_.size() < kMaxQueued; });
            queue_.push_back(job);
        }
        wake_.notify_one();
    }

    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

  private:
    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, nothing left
            Job* job = queue_.front();
            queue_.pop_front();
            busy_ = true;
            room_.notify_one();
            lock.unlock();
            Draw(*job);
            lock.lock();
            busy_ = false;
            spare_.push_back(job);
            if (queue_.empty()) idle_.notify_all();
        }
    }

    static void Draw(const Job& job) {
        ContextRef ctx = job.ctx;
        toolbox::LockContextImage(ctx);
        if (job.frame) DrawFrame(job.geometry, ctx);
        toolbox::CGContextBeginPath(ctx);
        for (int t = 0; t < job.tableCount; ++t) {
            const Table& tb = job.tables[static_cast<size_t>(t)];
            const Entries e{tb.x.data(), tb.y.data(), tb.kind.data(), tb.size.data(),
                            tb.colour.data()};
            PaintClipped(job.geometry, e, tb.range, ctx);
        }
        toolbox::CGContextFlush(ctx);
        toolbox::UnlockContextImage(ctx);
    }

    // About a trial's drawing of the lane's plots: their redraws at its end and the live
    // passes.
    static constexpr size_t kMaxQueued = 8;
    std::mutex mutex_;
    std::condition_variable wake_, idle_, room_;
    std::deque<Job*> queue_;
    std::vector<Job*> spare_;
    std::vector<std::unique_ptr<Job>> jobs_;
    bool busy_ = false, stop_ = false;
    std::thread thread_;
};

// Three render threads, each drawing the plots of its lane (plot modulo 3) in the order
// handed over: a plot's drawings stay in order, and the heavy ones (the two rasters, the
// bias scatter) draw side by side rather than one after another.
struct DrawingAside {
    static constexpr int kLanes = 3;
    bool use = true;  // UseRenderThread
    bool on = false;  // between BeginDrawingAside and EndDrawingAside
    Renderer lanes[kLanes];
    Renderer& Lane(int plot) { return lanes[plot % kLanes]; }
    void Wait() {
        for (Renderer& lane : lanes) lane.Wait();
    }
};

DrawingAside& Aside() {
    static DrawingAside aside;
    return aside;
}

// Copies entries r.first .. r.end - 1 of a table into tb, with the range's plan moved to
// the copy's indices.
void CopyRange(const PlotRecord& pd, int table, const RangePlan& r, Renderer::Table* tb) {
    tb->range = r;
    if (!r.draws) return;
    const size_t first = static_cast<size_t>(r.first);
    const int count = r.end > r.first ? r.end - r.first : 0;
    tb->range.first = 0;
    tb->range.end = count;
    // The first entry gives an empty range its mode: it is copied too (it is stored).
    const size_t n = static_cast<size_t>(count > 0 ? count : 1);
    const Entries e = TableEntries(pd, table);
    tb->x.assign(e.X + first, e.X + first + n);
    tb->y.assign(e.Y + first, e.Y + first + n);
    tb->size.assign(e.size + first, e.size + first + n);
    tb->kind.assign(e.kind + first, e.kind + first + n);
    tb->colour.assign(e.colour + first, e.colour + first + n);
}

// A job for plot's context with its geometry; the tables are added with AddRange.
Renderer::Job* StartJob(int plot, ContextRef ctx, bool frame) {
    const PlotRecord& pd = AppPlotRecords().pData[plot];
    Renderer::Job* job = Aside().Lane(plot).Take(plot);
    job->ctx = ctx;
    job->frame = frame;
    job->geometry = pd;
    PlotRecord& g = job->geometry;  // the job sees no table: only its copies
    g.tableCapacity = g.tableCount = g.tableDrawn = g.tableTotal = nullptr;
    g.tableHold = nullptr;
    g.tableX = g.tableY = g.tableItemSize = nullptr;
    g.tableKind = nullptr;
    g.tableColor = nullptr;
    job->tableCount = 0;
    if (job->tables.size() < static_cast<size_t>(pd.numberOfTables))
        job->tables.resize(static_cast<size_t>(pd.numberOfTables));
    if (frame) SelectPlotPort(plot);  // as StartPlot leaves the current port
    return job;
}

// DrawFromTable's bookkeeping now, its drawing into the job.
void AddRange(int plot, int table, int first, int end, Renderer::Job* job) {
    PlotRecord& pd = AppPlotRecords().pData[plot];
    const RangePlan r = PlanRange(pd, table, first, end);
    pd.tableDrawn[table] = r.drawn;
    CopyRange(pd, table, r, &job->tables[static_cast<size_t>(job->tableCount++)]);
}

}  // namespace

void BeginDrawingAside() { Aside().on = Aside().use; }

void WaitForDrawingAside() {
    if (Aside().on) Aside().Wait();
}

void EndDrawingAside() {
    WaitForDrawingAside();
    Aside().on = false;
}

bool UseRenderThread(bool use) {
    const bool old = Aside().use;
    Aside().use = use;
    return old;
}

void DrawWindow(int plot) {
    Desk& desk = AppDesk();
    CheckPlotNumber(plot);
    PlotRecord& pd = AppPlotRecords().pData[plot];
    if (!pd.visible) return;
    ContextRef ctx = desk.windowCtx[plot];
    if (!ctx && desk.myPort[plot]) ErrorAlert("Undefined graphics context");
    if (!ctx) {  // a plot without a window (pictures drawn at the end): the bookkeeping alone
        pd.redrawFrame = true;
        for (int t = 0; t < pd.numberOfTables; ++t) {
            pd.tableCount[t] = 0;
            pd.tableDrawn[t] = 0;
        }
        pd.lastDrawTime = toolbox::UpTime();
        return;
    }
    if (Aside().on) {
        Renderer::Job* job = StartJob(plot, ctx, true);
        pd.redrawFrame = true;
        for (int t = 0; t < pd.numberOfTables; ++t) {
            AddRange(plot, t, 0, pd.tableHold[t] ? HeldEnd(pd, t) : pd.tableCount[t], job);
            pd.tableCount[t] = 0;
            pd.tableDrawn[t] = 0;
        }
        Aside().Lane(plot).Hand(job);
        pd.lastDrawTime = toolbox::UpTime();
        return;
    }
    StartPlot(plot, ctx);
    pd.redrawFrame = true;
    toolbox::CGContextBeginPath(ctx);
    for (int t = 0; t < pd.numberOfTables; ++t) {
        const int end = pd.tableHold[t] ? HeldEnd(pd, t) : pd.tableCount[t];
        DrawFromTable(plot, t, 0, end, ctx);
        pd.tableCount[t] = 0;
        pd.tableDrawn[t] = 0;
    }
    toolbox::CGContextFlush(ctx);
    pd.lastDrawTime = toolbox::UpTime();
}

void ClearPlot(int plot) {
    PlotRecords& plots = AppPlotRecords();
    for (int t = 0; t < plots.pData[plot].numberOfTables; ++t) plots.pData[plot].tableTotal[t] = 0;
    ReDrawWindow(plot);
}

void ReDrawWindow(int plot) {
    Session& app = AppSession();
    Desk& desk = AppDesk();
    CheckPlotNumber(plot);
    PlotRecord& pd = AppPlotRecords().pData[plot];
    if (!pd.visible) return;
    if (desk.windowCtx[plot]) return;  // a run (or another drawing) owns the window
    app.Front().OpenPlotContext(plot);
    ContextRef ctx = desk.windowCtx[plot];
    if (!ctx) return;  // no window to draw into
    StartPlot(plot, ctx);
    toolbox::CGContextBeginPath(ctx);
    for (int t = 0; t < pd.numberOfTables; ++t) DrawFromTable(plot, t, 0, HeldEnd(pd, t), ctx);
    toolbox::CGContextFlush(ctx);
    pd.lastDrawTime = toolbox::UpTime();
    app.Front().ClosePlotContext(plot);
}

void DrawWindowNow(int plot, int rate) {
    Desk& desk = AppDesk();
    CheckPlotNumber(plot);
    PlotRecord& pd = AppPlotRecords().pData[plot];
    if (!pd.visible || rate <= 0) return;
    const uint64_t since = toolbox::AbsoluteDeltaToNanoseconds(toolbox::UpTime(), pd.lastDrawTime);
    if (since <= static_cast<uint64_t>(1000000000LL / rate)) return;
    ContextRef ctx = desk.windowCtx[plot];
    if (!ctx && desk.myPort[plot]) ErrorAlert("Undefined graphics context");
    if (!ctx) {  // without a window: what the drawing would leave in the counters
        pd.redrawFrame = false;
        for (int t = 0; t < pd.numberOfTables; ++t)
            if (!pd.tableHold[t] && pd.tableCount[t] > pd.tableDrawn[t])
                pd.tableDrawn[t] = PlanRange(pd, t, pd.tableDrawn[t], pd.tableCount[t]).drawn;
        pd.lastDrawTime = toolbox::UpTime();
        return;
    }
    if (Aside().on) {
        Renderer::Job* job = StartJob(plot, ctx, pd.redrawFrame);
        pd.redrawFrame = false;
        for (int t = 0; t < pd.numberOfTables; ++t)
            if (!pd.tableHold[t] && pd.tableCount[t] > pd.tableDrawn[t])
                AddRange(plot, t, pd.tableDrawn[t], pd.tableCount[t], job);
        Aside().Lane(plot).Hand(job);
        pd.lastDrawTime = toolbox::UpTime();
        return;
    }
    if (pd.redrawFrame) {
        StartPlot(plot, ctx);
        pd.redrawFrame = false;
    }
    toolbox::CGContextBeginPath(ctx);
    for (int t = 0; t < pd.numberOfTables; ++t)
        if (!pd.tableHold[t] && pd.tableCount[t] > pd.tableDrawn[t])
            DrawFromTable(plot, t, pd.tableDrawn[t], pd.tableCount[t], ctx);
    toolbox::CGContextFlush(ctx);
    pd.lastDrawTime = toolbox::UpTime();
}

}  // namespace shell
