// Desktop behaviour of the real program.
