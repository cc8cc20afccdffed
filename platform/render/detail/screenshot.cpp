// Screenshots as PNG files, and reading them back.
#include <SDL_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/render/detail/renderer_impl.h"

namespace af {

namespace {

// The PNG is made in memory first, so that every byte of it goes through one checked write.
std::size_t appendBytes(SDL_RWops* rw, const void* data, std::size_t size, std::size_t count) {
    // encodePng() puts the address of its output vector in data1, so that vector has to outlive
    // the stream.
    auto& bytes = *static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
    const auto* p = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + size * count);
    // SDL counts whole items here, not bytes; a smaller number would be taken as a failed write.
    return count;
}
Sint64 bytesSize(SDL_RWops* rw) {
    return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1)->size());
}
// Writes can only append, so the requested offset is ignored and the answer is the end of the
// data. An encoder that went back to patch earlier bytes would find them added at the end instead.
Sint64 bytesSeek(SDL_RWops* rw, Sint64, int) { return bytesSize(rw); }
// Frees the stream alone; the bytes stay with the caller of encodePng().
int bytesClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

bool encodePng(SDL_Surface* shot, std::vector<unsigned char>& bytes, std::string& error) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    rw->write = appendBytes;
    rw->size = bytesSize;
    rw->seek = bytesSeek;
    rw->close = bytesClose;
    // The final 1 hands the stream over, to be closed through bytesClose(), so rw must not be used
    // or freed after this call.
    if (IMG_SavePNG_RW(shot, rw, 1) != 0) {
        error = IMG_GetError();
        return false;
    }
    return true;
}

bool writeAll(int fd, const std::vector<unsigned char>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for the caller to turn into a
            // message.
            if (n == 0) errno = EIO;
            return false;
        }
        // A write may take less than it was given: of 1000 bytes it may accept 600, and the next
        // round offers the 400 from offset 600.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A file replaced only once its new content is whole: a full disk leaves the old picture
// (or none), never half of one. A device or pipe is written in place, as there is no
// file to swap.
bool writeFileWhole(const std::string& path, const std::vector<unsigned char>& bytes, std::string& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        why = "it is a folder";
        return false;
    }
    const bool inPlace = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    // The temporary file is new, under a name no one can guess, and the player's own
    // (0600): in a shared folder a link planted at a predictable name would otherwise have
    // the picture written through it into another file.
    std::string temp = inPlace ? path : path + ".part-XXXXXX";
    const int fd = inPlace ? ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC) : ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    bool ok = writeAll(fd, bytes) && (inPlace || ::fsync(fd) == 0);
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && !inPlace && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        if (!inPlace) ::unlink(temp.c_str());
        why = std::strerror(err);
    }
    return ok;
}

}  // namespace

bool Renderer::screenshot(const std::string& pngPath, std::string& error) {
    Impl& m = *impl_;
    draw();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, m.canvasW, m.canvasH, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) {
        error = std::string("screenshot: ") + SDL_GetError();
        return false;
    }
    // The frame is still on the screen's back buffer; the viewport limits the read to the letterbox.
    bool ok = SDL_RenderReadPixels(m.sdl, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    m.viewportWhole();
    if (!ok) error = std::string("screenshot: cannot read the picture: ") + SDL_GetError();
    std::vector<unsigned char> png;
    std::string why;
    if (ok && !encodePng(shot, png, why)) {
        error = "screenshot: cannot make the picture: " + why;
        ok = false;
    }
    SDL_FreeSurface(shot);
    if (ok && !writeFileWhole(pngPath, png, why)) {
        error = "screenshot: cannot write " + pngPath + ": " + why;
        ok = false;
    }
    return ok;
}

}  // namespace af
