# KESTORA on a terminal larger than its screen: the 80x25 screen stands in the middle, the same
# cells as on 80x25 with black all around; a resize places it in the middle again; and
# KESTORA_SCREEN=corner keeps it at the top left.
source "$(dirname "${BASH_SOURCE[0]}")/kestora_common.sh"

# The screen's top-left cell in a pane of 120x40, 100x30 and 80x25: (cols - 80) / 2 and
# (rows - 25) / 2, rounded down.
centred_and_recentred() {
    TMX_COLS=120 TMX_ROWS=40 start_kestora "$1" || return 1
    local ok=0
    tmx_wait_golden "$GOLDEN/title.screen" 10 --outside --origin 7,20 || ok=1
    tmx_resize 100 30
    tmx_wait_golden "$GOLDEN/title.screen" 10 --outside --origin 2,10 || ok=1
    tmx_keys Space
    tmx_wait_golden "$GOLDEN/introduction.screen" 10 --outside --origin 2,10 || ok=1
    tmx_resize 80 25
    tmx_wait_golden "$GOLDEN/introduction.screen" 10 || ok=1
    tmx_resize 101 31
    tmx_wait_golden "$GOLDEN/introduction.screen" 10 --outside --origin 3,10 || ok=1
    tmx_keys Space
    tmx_wait_golden "$GOLDEN/menu.screen" 10 --outside --origin 3,10 || ok=1
    tmx_keys Enter
    tmx_wait_golden "$GOLDEN/farewell.screen" 10 --outside --origin 3,10 || ok=1
    tmx_keys Space
    ends_cleanly || ok=1
    tmx_stop
    return $ok
}

kept_in_the_corner() {
    TMX_COLS=120 TMX_ROWS=40 start_kestora "$1" KESTORA_SCREEN=corner || return 1
    local ok=0
    tmx_wait_golden "$GOLDEN/title.screen" 10 --outside || ok=1
    tmx_resize 100 30
    tmx_keys Space
    tmx_wait_golden "$GOLDEN/introduction.screen" 10 --outside || ok=1
    tmx_keys Space
    tmx_wait_golden "$GOLDEN/menu.screen" 10 --outside || ok=1
    tmx_keys Enter Space
    ends_cleanly || ok=1
    tmx_stop
    return $ok
}

for term in tmux-256color screen; do
    check "centred in 120x40, again after resizes to 100x30, 80x25 and 101x31 ($term)" centred_and_recentred "$term"
    check "KESTORA_SCREEN=corner keeps the screen at the top left ($term)" kept_in_the_corner "$term"
done
tmx_summary
