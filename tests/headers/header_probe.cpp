// Never built: the target only carries the include folders that a system target linking every stand-in sees.
