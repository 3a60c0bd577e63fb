#include "VeltranePatterns/Source/Import/Gerber/GerberPolygonArena.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace VeltranePatterns {

namespace {

// Chunks lie on multiples of their size, so that the chunk of any room in it
// is found from the room's address: the count and the room, made together,
// keep no pointer to their chunk.
constexpr std::size_t chunkSize = std::size_t{64} << 10;
constexpr std::size_t slotAlignment = 16;
constexpr std::size_t polygonRoom = 256;
static_assert(sizeof(Polygon) + 8 * sizeof(void*) <= polygonRoom);

constexpr std::size_t roundedUp(std::size_t size) {
    return (size + slotAlignment - 1) & ~(slotAlignment - 1);
}

} // namespace

struct GerberPolygonArena::Chunk {
    // The polygons made in the chunk and not yet freed, and the arena while it
    // fills the chunk.
    std::atomic<std::size_t> holders{1};
    // Bytes handed out, the header's own included.
    std::size_t used = roundedUp(sizeof(Chunk));

    static Chunk* make() {
        void* room = std::aligned_alloc(chunkSize, chunkSize);
        if (room == nullptr) {
            throw std::bad_alloc();
        }
        return ::new (room) Chunk;
    }

    static Chunk* of(const void* room) {
        return std::launder(
            reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(room) & ~(std::uintptr_t{chunkSize} - 1)));
    }

    void release() {
        if (holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            this->~Chunk();
            std::free(this);
        }
    }

    // Whether a polygon and its count fit: they take the polygon's size and
    // a count's few pointers, well within this.
    bool hasRoomForAPolygon() const { return used + polygonRoom <= chunkSize; }

    // Room for size bytes, or none when the chunk is full.
    void* take(std::size_t size) {
        const std::size_t slot = roundedUp(size);
        if (used + slot > chunkSize) {
            return nullptr;
        }
        void* room = reinterpret_cast<std::byte*>(this) + used;
        used += slot;
        holders.fetch_add(1, std::memory_order_relaxed);
        return room;
    }
};

namespace {

// The chunk the polygon being made goes into; set only while the arena makes one.
thread_local GerberPolygonArena::Chunk* fillingChunk = nullptr;

// Hands out room of the filling chunk and gives it back to the chunk it came
// from. It holds no state, so that the count made with it stays as small as
// make_shared's.
template <typename T> struct ChunkAllocator {
    using value_type = T;

    ChunkAllocator() = default;
    template <typename U> ChunkAllocator(const ChunkAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= slotAlignment);
        void* room = n == 1 && fillingChunk != nullptr ? fillingChunk->take(sizeof(T)) : nullptr;
        if (room == nullptr) {
            throw std::bad_alloc(); // the arena makes room before it asks
        }
        return static_cast<T*>(room);
    }
    void deallocate(T* room, std::size_t) noexcept { GerberPolygonArena::Chunk::of(room)->release(); }

    template <typename U> bool operator==(const ChunkAllocator<U>&) const noexcept { return true; }
};

} // namespace

GerberPolygonArena::~GerberPolygonArena() {
    if (current_ != nullptr) {
        current_->release();
    }
}

std::shared_ptr<const Polygon> GerberPolygonArena::make(std::vector<Coordinate> points) {
    if (current_ != nullptr && !current_->hasRoomForAPolygon()) {
        std::exchange(current_, nullptr)->release();
    }
    if (current_ == nullptr) {
        current_ = Chunk::make();
    }
    struct Filling {
        explicit Filling(Chunk* chunk) { fillingChunk = chunk; }
        ~Filling() { fillingChunk = nullptr; }
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;
    } filling(current_);
    return std::allocate_shared<const Polygon>(ChunkAllocator<Polygon>(), std::move(points));
}

} // namespace VeltranePatterns
