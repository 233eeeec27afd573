#pragma once

#include <QImage>
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

// Reads and decodes the top-left maxWidth x maxHeight pixels of each poster file
// and hands them to consume in the order of paths, on the calling thread. The
// decoding runs ahead on a pool of one thread per core, a bounded number of
// posters at a time, so memory stays small however many posters there are.
// The first poster that fails ends the walk: its error (EFOpenError, EJPEG) is
// raised here after every earlier poster was consumed, and nothing after it is.
void DecodePostersInOrder(const std::vector<QString>& paths, int maxWidth, int maxHeight,
                          const std::function<void(std::size_t index, const QImage& part)>& consume);

// Turns the pool off or on (the benchmark compares both); on by default.
void SetPosterPoolEnabled(bool enabled);
