/*
 * Checks the allocators' contract: blocks come back zeroed or with null slots, a count of zero
 * still yields a usable pointer, and a negative count ends the process with a message naming the
 * allocator called. The memory tests mostly follow one path: dirty the heap, allocate, inspect the
 * contents, then release through the matching Free function, or std::free where the test releases
 * blocks directly.
 */
#include "numerics/alloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

using namespace numerics;

// Leaves a freed block of the given size full of 0xAB, so that an allocator that
// forgets to clear is likely to hand the dirty bytes back.
void DirtyHeap(std::size_t bytes) {
    void* p = std::malloc(bytes);
    std::memset(p, 0xAB, bytes);
    std::free(p);
}

// Looks at raw bytes, not values, so a double of -0.0 would fail because its sign bit is set. A
// size of 0 gives true.
bool AllZero(const void* p, std::size_t bytes) {
    auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < bytes; ++i)
        if (b[i] != 0) return false;
    return true;
}

TEST(Alloc, FreshVectorsAreZeroFilled) {
    constexpr int n = 1000;
    // The dirty block has the same size as the request that follows, which makes its reuse likely.
    // That is why it is repeated before each element type.
    DirtyHeap(n * sizeof(double));
    double* v = Vector(n);
    EXPECT_TRUE(AllZero(v, n * sizeof(double)));
    v[n - 1] = 1.5;  // the whole count is usable
    FreeVector(v);

    DirtyHeap(n * sizeof(int));
    int* iv = IVector(n);
    EXPECT_TRUE(AllZero(iv, n * sizeof(int)));
    FreeIVector(iv);

    DirtyHeap(n * sizeof(int32_t));
    int32_t* lv = LVector(n);
    EXPECT_TRUE(AllZero(lv, n * sizeof(int32_t)));
    FreeLVector(lv);

    DirtyHeap(n * sizeof(int16_t));
    int16_t* sv = SVector(n);
    EXPECT_TRUE(AllZero(sv, n * sizeof(int16_t)));
    FreeSVector(sv);

    DirtyHeap(n);
    unsigned char* bv = BVector(n);
    EXPECT_TRUE(AllZero(bv, n));
    FreeBVector(bv);

    DirtyHeap(n * sizeof(ColorRecord));
    ColorRecord* cs = CSVector(n);
    // Comparing field by field ignores any padding in the record. ASSERT stops at the first bad
    // field instead of reporting up to 4000 failures.
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(cs[i].red, 0.0);
        ASSERT_EQ(cs[i].green, 0.0);
        ASSERT_EQ(cs[i].blue, 0.0);
        ASSERT_EQ(cs[i].alpha, 0.0);
    }
    FreeCSVector(cs);
}

TEST(Alloc, PointerVectorSlotsStartNull) {
    constexpr int n = 64;
    DirtyHeap(n * sizeof(void*));
    double** pv = PVector(n);
    int16_t** ps = PSVector(n);
    ColorRecord** pc = PCSVector(n);
    int32_t** pl = PLVector(n);
    unsigned char** pb = PBVector(n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(pv[i], nullptr);
        EXPECT_EQ(ps[i], nullptr);
        EXPECT_EQ(pc[i], nullptr);
        EXPECT_EQ(pl[i], nullptr);
        EXPECT_EQ(pb[i], nullptr);
    }
    // The casts give the braced list a single element type, which the range-for needs to deduce
    // it.
    for (void* p : {static_cast<void*>(pv), static_cast<void*>(ps), static_cast<void*>(pc),
                    static_cast<void*>(pl), static_cast<void*>(pb)})
        std::free(p);
}

TEST(Alloc, MatrixRowsAreSeparateZeroedBlocks) {
    constexpr int rows = 7, cols = 13;
    DirtyHeap(cols * sizeof(double));
    double** m = Matrix(rows, cols);
    // Two rows sharing an address would collapse into one entry and leave the set smaller than 7.
    std::set<double*> distinct;
    for (int i = 0; i < rows; ++i) {
        EXPECT_TRUE(AllZero(m[i], cols * sizeof(double)));
        distinct.insert(m[i]);
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(rows));
    // All cells are written before any is read, so overlapping rows would overwrite each other.
    // With 13 columns the values are unique: m[2][5] holds 205 and no other cell does.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) m[i][j] = i * 100 + j;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) ASSERT_EQ(m[i][j], i * 100 + j);
    FreeMatrix(m, rows);

    int** im = IMatrix(rows, cols);
    float** fm = fMatrix(rows, cols);
    unsigned char** bm = BMatrix(rows, cols);
    for (int i = 0; i < rows; ++i) {
        EXPECT_TRUE(AllZero(im[i], cols * sizeof(int)));
        EXPECT_TRUE(AllZero(fm[i], cols * sizeof(float)));
        EXPECT_TRUE(AllZero(bm[i], cols));
        std::free(bm[i]);
    }
    // The row table goes last, since the loop above still reads bm[i] from it.
    std::free(bm);
    FreeIMatrix(im, rows);
    FreefMatrix(fm, rows);

    double*** t = Tensor(3, 4, 5);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_TRUE(AllZero(t[i][j], 5 * sizeof(double)));
            t[i][j][4] = i + j;
        }
    // Rows of different planes must not be shared.
    EXPECT_NE(t[0][0], t[1][0]);
    FreeTensor(t, 3, 4);
}

TEST(Alloc, EmptySizesGiveValidBlocks) {
    // The C standard lets malloc(0) return null, so a non-null result here has to be ensured by
    // the allocator.
    double* v = Vector(0);
    double** pv = PVector(0);
    EXPECT_NE(v, nullptr);
    EXPECT_NE(pv, nullptr);
    FreeVector(v);
    std::free(pv);

    double** noRows = Matrix(0, 5);
    EXPECT_NE(noRows, nullptr);
    FreeMatrix(noRows, 0);

    // Even rows without columns need their own addresses, as each one is a separate block.
    double** emptyRows = Matrix(3, 0);
    std::set<double*> distinct;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(emptyRows[i], nullptr);
        distinct.insert(emptyRows[i]);
    }
    EXPECT_EQ(distinct.size(), 3u);
    FreeMatrix(emptyRows, 3);

    double*** t = Tensor(0, 2, 2);
    EXPECT_NE(t, nullptr);
    FreeTensor(t, 0, 2);
}

TEST(AllocDeathTest, NegativeCountsReportEachAllocatorsOwnMessage) {
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // A negative count in any dimension must be reported under the outer name: Matrix(2, -1) says
    // Matrix, not Vector. INT32_MIN is the extreme case: multiplied by 8 in 32 bits it would wrap
    // to 0 and pass for an empty request.
    const Case cases[] = {
        {"Vector", [] { Vector(-1); }},        {"fVector", [] { fVector(-1); }},
        {"IVector", [] { IVector(-1); }},      {"LVector", [] { LVector(-1); }},
        {"CSVector", [] { CSVector(-1); }},    {"SIVector", [] { SIVector(-1); }},
        {"SVector", [] { SVector(-1); }},      {"BVector", [] { BVector(-1); }},
        {"PVector", [] { PVector(-1); }},      {"PSVector", [] { PSVector(-1); }},
        {"PCSVector", [] { PCSVector(-1); }},  {"PLVector", [] { PLVector(-1); }},
        {"PSIVector", [] { PSIVector(-1); }},  {"PBVector", [] { PBVector(-1); }},
        {"Matrix", [] { Matrix(-1, 3); }},     {"Matrix", [] { Matrix(2, -1); }},
        {"IMatrix", [] { IMatrix(-2, 3); }},   {"fMatrix", [] { fMatrix(2, -3); }},
        {"BMatrix", [] { BMatrix(-1, 1); }},   {"Tensor", [] { Tensor(-1, 2, 2); }},
        {"Tensor", [] { Tensor(2, -1, 2); }},  {"Tensor", [] { Tensor(2, 2, -1); }},
        {"Vector", [] { Vector(INT32_MIN); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The anchors make "Vector" fail to match "fVector"'s message and vice versa; the
        // program's name comes first, as on every fatal alert.
        std::string pattern =
            std::string("^numerics_tests: allocation failure in ") + c.name + "\\(\\)\n$";
        // The call runs in a child process, so its exit with code 1 leaves the loop running for
        // the remaining cases.
        EXPECT_EXIT(c.call(), testing::ExitedWithCode(1), pattern);
    }
}

}  // namespace
